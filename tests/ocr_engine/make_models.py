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

if __name__ == "__main__":
    main(sys.argv[1])
