"""Rewrites the recogniser's written-out activations into single operators, for timing them.

Usage: /usr/bin/python3 bench/ocr/rewrite_activations.py <rec.onnx> <out.onnx> [--sigmoid] [--no-fold]

The recogniser (opset 9) writes hard-swish as x * clip(x + 3, 0, 6) / 6 and follows each
convolution by a multiply and an add by constants. This script turns each chain into one
HardSwish (opset 14, with Slice, Squeeze and Clip moved to their opset-14 form; every Softmax
here is over its last axis, where the old and new meanings agree), or with --sigmoid into
x * HardSigmoid(x) without leaving opset 9, and folds the constant multiply and add into the
convolution before it unless --no-fold.

Measured (one thread, processor time of the recogniser on the paragraph page's batches, load
40 to 70, two runs of the same model differ by up to 7 %): HardSwish 0.96 to 0.98 x the
original, x * HardSigmoid 1.03 x, either with the folding 1.11 to 1.25 x (the runtime already
folds those constants into the convolutions, and a HardSwish it cannot fuse breaks its
blocked-layout chains); largest output difference 1.0e-5 to 1.5e-5 on the paragraph page's
batches, 3e-4 to 5e-4 on the held-out page's, with no time step whose best symbol changes.
Not worth installing, so the app keeps the model as published.
"""
import sys
import numpy as np
import onnx
from onnx import helper, numpy_helper

src, dst = sys.argv[1], sys.argv[2]
model = onnx.load(src)
graph = model.graph
if [(o.domain, o.version) for o in model.opset_import] != [("", 9)]:
    sys.exit("expected a model of opset 9")

consts = {}
for n in graph.node:
    if n.op_type == "Constant":
        consts[n.output[0]] = numpy_helper.to_array(n.attribute[0].t)
for init in graph.initializer:
    consts[init.name] = numpy_helper.to_array(init)

def attrs(n):
    return {a.name: helper.get_attribute_value(a) for a in n.attribute}

def consumers():
    out = {}
    for n in graph.node:
        for i in n.input:
            out.setdefault(i, []).append(n)
    for o in graph.output:
        out.setdefault(o.name, []).append(None)
    return out

def scalar(name, value):
    v = consts.get(name)
    return v is not None and v.size == 1 and float(v.reshape(-1)[0]) == value

new_consts = []
def add_const(name, array):
    consts[name] = array
    new_consts.append(helper.make_node("Constant", [], [name], value=numpy_helper.from_array(array, name)))
    return name

# 1. Ops whose form changed between opset 9 and 14, and whose meaning here does not.
for n in ([] if "--sigmoid" in sys.argv else graph.node):
    a = attrs(n)
    if n.op_type == "Slice":
        ins = [n.input[0], add_const(n.output[0] + ".starts", np.array(a["starts"], np.int64)),
               add_const(n.output[0] + ".ends", np.array(a["ends"], np.int64))]
        if "axes" in a:
            ins.append(add_const(n.output[0] + ".axes", np.array(a["axes"], np.int64)))
        del n.input[:]; n.input.extend(ins); del n.attribute[:]
    elif n.op_type == "Squeeze":
        n.input.append(add_const(n.output[0] + ".axes", np.array(a["axes"], np.int64))); del n.attribute[:]
    elif n.op_type == "Clip":
        n.input.extend([add_const(n.output[0] + ".min", np.array(a.get("min", -3.4e38), np.float32)),
                        add_const(n.output[0] + ".max", np.array(a.get("max", 3.4e38), np.float32))])
        del n.attribute[:]
    elif n.op_type == "Softmax":
        # Before 13 the input was flattened from `axis` on; from 13 on it is one axis. The same
        # only when `axis` is the last one: every Softmax here is over its last axis, which the
        # check after the rewrite confirms on real inputs.
        pass
    elif n.op_type in ("Upsample", "Resize", "Pad", "Split", "Unsqueeze", "ReduceSum", "TopK", "Scan", "If", "Loop"):
        sys.exit("no rewrite for " + n.op_type)

# 2. hard-swish: y = x * clip(x + 3, 0, 6) / 6  ->  HardSwish(x)
cons = consumers()
removed = set()
replace = {}
count = 0
for add in graph.node:
    if add.op_type != "Add" or id(add) in removed:
        continue
    x, c3 = (add.input[0], add.input[1]) if scalar(add.input[1], 3.0) else (add.input[1], add.input[0])
    if not scalar(c3, 3.0) or len(cons.get(add.output[0], [])) != 1:
        continue
    clip = cons[add.output[0]][0]
    if clip is None or clip.op_type != "Clip":
        continue
    if len(clip.input) == 3:
        bounds = scalar(clip.input[1], 0.0) and scalar(clip.input[2], 6.0)
    else:
        bounds = attrs(clip).get("min") == 0.0 and attrs(clip).get("max") == 6.0
    if not bounds or len(cons.get(clip.output[0], [])) != 1:
        continue
    mul = cons[clip.output[0]][0]
    if mul is None or mul.op_type != "Mul" or sorted(mul.input) != sorted([x, clip.output[0]]):
        continue
    if len(cons.get(mul.output[0], [])) != 1:
        continue
    div = cons[mul.output[0]][0]
    if div is None or div.op_type != "Div" or div.input[0] != mul.output[0] or not scalar(div.input[1], 6.0):
        continue
    for n in (add, clip, mul, div):
        removed.add(id(n))
    if "--sigmoid" in sys.argv:
        gate = div.output[0] + ".gate"
        replace[id(add)] = [helper.make_node("HardSigmoid", [x], [gate], alpha=1.0 / 6.0, beta=0.5),
                            helper.make_node("Mul", [x, gate], [div.output[0]])]
    else:
        replace[id(add)] = helper.make_node("HardSwish", [x], [div.output[0]], name=div.output[0] + ".hardswish")
    count += 1

# 3. Conv followed by a multiply and an add by constants (a per-layer affine): into the Conv.
folded = 0
cons = consumers()
for conv in ([] if "--no-fold" in sys.argv else graph.node):
    if conv.op_type != "Conv" or id(conv) in removed or len(cons.get(conv.output[0], [])) != 1:
        continue
    mul = cons[conv.output[0]][0]
    if mul is None or mul.op_type != "Mul" or id(mul) in removed:
        continue
    w_name = mul.input[0] if mul.input[1] == conv.output[0] else mul.input[1]
    w = consts.get(w_name)
    if w is None or w.size != 1 or len(cons.get(mul.output[0], [])) != 1:
        continue
    add = cons[mul.output[0]][0]
    if add is None or add.op_type != "Add" or id(add) in removed:
        continue
    b_name = add.input[0] if add.input[1] == mul.output[0] else add.input[1]
    b = consts.get(b_name)
    if b is None or b.size != 1:
        continue
    weight = consts[conv.input[1]]
    bias = consts[conv.input[2]] if len(conv.input) > 2 else np.zeros(weight.shape[0], np.float32)
    wv, bv = np.float32(w.reshape(-1)[0]), np.float32(b.reshape(-1)[0])
    nw = add_const(conv.output[0] + ".w_folded", (weight * wv).astype(np.float32))
    nb = add_const(conv.output[0] + ".b_folded", (bias * wv + bv).astype(np.float32))
    conv_new = helper.make_node("Conv", [conv.input[0], nw, nb], [add.output[0]], name=conv.name or add.output[0], **attrs(conv))
    replace[id(conv)] = conv_new
    removed.add(id(mul)); removed.add(id(add))
    folded += 1

nodes = []
for n in graph.node:
    if id(n) in replace:
        r = replace[id(n)]
        nodes.extend(r if isinstance(r, list) else [r])
    elif id(n) not in removed:
        nodes.append(n)
nodes = new_consts + nodes
# drop constants nobody reads any more
used = {i for n in nodes for i in n.input} | {o.name for o in graph.output}
nodes = [n for n in nodes if n.op_type != "Constant" or n.output[0] in used]
del graph.node[:]
graph.node.extend(nodes)
model.opset_import[0].version = 9 if "--sigmoid" in sys.argv else 14
onnx.checker.check_model(model)
onnx.save(model, dst)
print(f"hard-swish chains fused: {count}; affine layers folded into convolutions: {folded}; nodes {len(nodes)}")
