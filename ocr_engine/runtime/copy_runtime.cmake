# Copies the ONNX Runtime library into DST when it is installed; a build without it still
# links (the library is opened at run time) and model loading then reports the missing file.
if(EXISTS "${SRC}")
  file(COPY_FILE "${SRC}" "${DST}/libonnxruntime.so.1" ONLY_IF_DIFFERENT)
else()
  message(WARNING "ONNX Runtime library not found at ${SRC}; run scripts/install.sh")
endif()
