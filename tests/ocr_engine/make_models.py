"""Writes the small ONNX models the OCR engine tests run, into the folder given as argument."""
import os
import sys

from onnx import TensorProto, checker, helper, save

OPSET = [helper.make_opsetid("", 13)]


def write(folder, name, nodes, outputs, inputs=None):
    inputs = inputs or [helper.make_tensor_value_info("x", TensorProto.FLOAT, ["n", 3, "h", "w"])]
    graph = helper.make_graph(nodes, name, inputs, outputs)
    model = helper.make_model(graph, opset_imports=OPSET, producer_name="vantorel-tests")
    model.ir_version = 8
    checker.check_model(model)
    save(model, os.path.join(folder, name + ".onnx"))


def main(folder):
    # Three outputs in declaration order: float32, int64, int32.
    write(folder, "three_outputs",
          [helper.make_node("Identity", ["x"], ["as_float"]),
           helper.make_node("Shape", ["x"], ["as_int64"]),
           helper.make_node("Cast", ["as_int64"], ["as_int32"], to=TensorProto.INT32)],
          [helper.make_tensor_value_info("as_float", TensorProto.FLOAT, ["n", 3, "h", "w"]),
           helper.make_tensor_value_info("as_int64", TensorProto.INT64, [4]),
           helper.make_tensor_value_info("as_int32", TensorProto.INT32, [4])])
    # A boolean output after a float one.
    zero = helper.make_tensor("zero", TensorProto.FLOAT, [], [0.0])
    write(folder, "bool_output",
          [helper.make_node("Identity", ["x"], ["values"]),
           helper.make_node("Constant", [], ["z"], value=zero),
           helper.make_node("Greater", ["x", "z"], ["positive"])],
          [helper.make_tensor_value_info("values", TensorProto.FLOAT, ["n", 3, "h", "w"]),
           helper.make_tensor_value_info("positive", TensorProto.BOOL, ["n", 3, "h", "w"])])
    # First output int64 (the input's shape).
    write(folder, "int64_first",
          [helper.make_node("Shape", ["x"], ["shape"])],
          [helper.make_tensor_value_info("shape", TensorProto.INT64, [4])])
    # A recogniser whose output is two-dimensional: (batch, everything else).
    write(folder, "flat_output",
          [helper.make_node("Flatten", ["x"], ["flat"], axis=1)],
          [helper.make_tensor_value_info("flat", TensorProto.FLOAT, ["n", "k"])])
    # A detector whose output is three-dimensional: the input's first plane.
    write(folder, "plane_output",
          [helper.make_node("ReduceMean", ["x"], ["plane"], axes=[1], keepdims=0)],
          [helper.make_tensor_value_info("plane", TensorProto.FLOAT, ["n", "h", "w"])])
    # A detector whose probability map is the mean of the normalised planes: bright pixels
    # (about 2.2) read as text, dark ones (about -2) as background.
    write(folder, "mean_detector",
          [helper.make_node("ReduceMean", ["x"], ["map"], axes=[1], keepdims=1)],
          [helper.make_tensor_value_info("map", TensorProto.FLOAT, ["n", 1, "h", "w"])])
    # A detector that answers every batch with three maps.
    write(folder, "three_maps_detector",
          [helper.make_node("ReduceMean", ["x"], ["mean"], axes=[1], keepdims=1),
           helper.make_node("Concat", ["mean", "mean", "mean"], ["maps"], axis=0)],
          [helper.make_tensor_value_info("maps", TensorProto.FLOAT, ["m", 1, "h", "w"])])

    # A recogniser that answers only the batch's first crop: (1, h, w) whatever the batch.
    starts = helper.make_tensor("starts", TensorProto.INT64, [1], [0])
    ends = helper.make_tensor("ends", TensorProto.INT64, [1], [1])
    axes = helper.make_tensor("axes", TensorProto.INT64, [1], [0])
    write(folder, "first_row_output",
          [helper.make_node("Constant", [], ["s"], value=starts),
           helper.make_node("Constant", [], ["e"], value=ends),
           helper.make_node("Constant", [], ["a"], value=axes),
           helper.make_node("Slice", ["x", "s", "e", "a"], ["first"]),
           helper.make_node("ReduceMean", ["first"], ["plane"], axes=[1], keepdims=0)],
          [helper.make_tensor_value_info("plane", TensorProto.FLOAT, [1, "h", "w"])])
    # Orientation classifiers: the mean of each normalised plane times a fixed matrix, so the
    # image's colour picks the class. Page (4 classes): red 0, green 1, blue or white 2,
    # black 3. Text line (2 classes): red 0, green or white 1.
    for name, columns in (("page_classifier", 4), ("line_classifier", 2)):
        weights = [1.0 if col == row else 0.0 for row in range(3) for col in range(columns)]
        matrix = helper.make_tensor("w", TensorProto.FLOAT, [3, columns], weights)
        write(folder, name,
              [helper.make_node("ReduceMean", ["x"], ["means"], axes=[2, 3], keepdims=0),
               helper.make_node("Constant", [], ["weights"], value=matrix),
               helper.make_node("MatMul", ["means", "weights"], ["scores"])],
              [helper.make_tensor_value_info("scores", TensorProto.FLOAT, ["n", columns])])
    image = [helper.make_tensor_value_info("image", TensorProto.FLOAT, ["n", 3, "h", "w"])]
    # Rectifiers: one that gives the page back, one with a single plane, one with two pages.
    write(folder, "rectifier_identity", [helper.make_node("Identity", ["image"], ["page"])],
          [helper.make_tensor_value_info("page", TensorProto.FLOAT, ["n", 3, "h", "w"])], image)
    write(folder, "rectifier_one_plane",
          [helper.make_node("ReduceMean", ["image"], ["page"], axes=[1], keepdims=1)],
          [helper.make_tensor_value_info("page", TensorProto.FLOAT, ["n", 1, "h", "w"])], image)
    write(folder, "rectifier_two_pages", [helper.make_node("Concat", ["image", "image"], ["pages"], axis=0)],
          [helper.make_tensor_value_info("pages", TensorProto.FLOAT, ["m", 3, "h", "w"])], image)
    # The mean detector for one page at a time: a batch of two or more fails at run time.
    zero_axis = helper.make_tensor("zero_axis", TensorProto.INT64, [1], [0])
    write(folder, "single_page_detector",
          [helper.make_node("Constant", [], ["axis"], value=zero_axis),
           helper.make_node("Squeeze", ["x", "axis"], ["page"]),
           helper.make_node("ReduceMean", ["page"], ["map"], axes=[0], keepdims=1),
           helper.make_node("Unsqueeze", ["map", "axis"], ["maps"])],
          [helper.make_tensor_value_info("maps", TensorProto.FLOAT, [1, 1, "h", "w"])])

if __name__ == "__main__":
    main(sys.argv[1])
