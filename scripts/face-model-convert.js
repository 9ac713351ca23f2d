#!/usr/bin/env node
// Converts a TensorFlow.js weights manifest and its binary shards into the face engine's network weight
// file (read by faceengine/network/networkweights.cpp). All numbers little-endian:
//   "VFNW"  u32 version (1)  u32 tensor count  u32 byte count of the whole file
//   per tensor: u16 name length, name (ASCII), u8 rank (1..4), u8 type (0 float32, 1 uint8 quantised),
//               rank x u32 dimensions, for uint8: f64 scale and f64 min (value = q * scale + min),
//               then the values (1 or 4 bytes each), in the manifest's row-major order.
// The output depends on the input files only, so a rerun re-creates the same bytes.
//   node face-model-convert.js <manifest.json> <output file>
'use strict';

const fs = require('fs');
const path = require('path');

function fail(message) {
  process.stderr.write(`face-model-convert: ${message}\n`);
  process.exit(1);
}

if (process.argv.length !== 4)
  fail('usage: face-model-convert.js <manifest.json> <output file>');
const manifestPath = process.argv[2];
const outputPath = process.argv[3];
const manifest = JSON.parse(fs.readFileSync(manifestPath, 'utf8'));

const parts = [];
let tensorCount = 0;
const u32 = (value) => { const b = Buffer.alloc(4); b.writeUInt32LE(value); return b; };

for (const group of manifest) {
  const shard = Buffer.concat(group.paths.map((p) => fs.readFileSync(path.join(path.dirname(manifestPath), p))));
  let offset = 0;
  for (const weight of group.weights) {
    const count = weight.shape.reduce((a, b) => a * b, 1);
    const quantisation = weight.quantization;
    if (weight.dtype !== 'float32')
      fail(`${weight.name}: dtype ${weight.dtype} is not float32`);
    if (weight.shape.length < 1 || weight.shape.length > 4)
      fail(`${weight.name}: rank ${weight.shape.length} is outside 1..4`);
    if (quantisation && quantisation.dtype !== 'uint8')
      fail(`${weight.name}: quantisation ${quantisation.dtype} is not uint8`);
    const elementBytes = quantisation ? 1 : 4;
    const bytes = count * elementBytes;
    if (offset + bytes > shard.length)
      fail(`${weight.name}: the shard ends before the tensor`);
    const name = Buffer.from(weight.name, 'ascii');
    const head = Buffer.alloc(2 + name.length + 2);
    head.writeUInt16LE(name.length, 0);
    name.copy(head, 2);
    head.writeUInt8(weight.shape.length, 2 + name.length);
    head.writeUInt8(quantisation ? 1 : 0, 3 + name.length);
    parts.push(head, ...weight.shape.map(u32));
    if (quantisation) {
      const q = Buffer.alloc(16);
      q.writeDoubleLE(quantisation.scale, 0);
      q.writeDoubleLE(quantisation.min, 8);
      parts.push(q);
    }
    parts.push(shard.subarray(offset, offset + bytes));
    offset += bytes;
    tensorCount += 1;
  }
  if (offset !== shard.length)
    fail(`${group.paths.join(', ')}: ${shard.length - offset} bytes are left over after the tensors`);
}

const body = Buffer.concat(parts);
const header = Buffer.concat([Buffer.from('VFNW', 'ascii'), u32(1), u32(tensorCount), u32(16 + body.length)]);
fs.writeFileSync(outputPath, Buffer.concat([header, body]));
