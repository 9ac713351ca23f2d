#!/usr/bin/env node
// Runs the face-api package's own 68-point landmark network (TensorFlow.js, pure-JavaScript CPU
// backend) on the test crops and writes the 136 outputs of each as the expected values of
// tests/faceengine/network. Run through scripts/face-reference.sh, which sets up the packages.
//   node face-reference.js <unpacked face-api package> <test data folder>
'use strict';

const fs = require('fs');
const path = require('path');
const Module = require('module');

// The package's node build also loads the WebAssembly backend, which this run does not use.
const load = Module._load;
Module._load = function loadWithoutWasm(request, ...rest) {
  if (request === '@tensorflow/tfjs-backend-wasm')
    return {};
  return load.call(this, request, ...rest);
};

const [packageFolder, dataFolder] = process.argv.slice(2);
if (!packageFolder || !dataFolder) {
  process.stderr.write('usage: face-reference.js <face-api package> <test data folder>\n');
  process.exit(2);
}
const tf = require('@tensorflow/tfjs');
const faceapi = require(path.resolve(packageFolder, 'dist/face-api.node-wasm.js'));

const side = 112;

// The generated pattern; tests/faceengine/network/landmarknetworktest.cpp builds the same values.
function pattern() {
  const values = new Float32Array(side * side * 3);
  for (let y = 0; y < side; ++y)
    for (let x = 0; x < side; ++x)
      for (let c = 0; c < 3; ++c)
        values[(y * side + x) * 3 + c] = ((x * 7 + y * 3 + c * 85) ^ ((x * y) >> 3)) & 255;
  return values;
}

function crop(file) {
  const bytes = fs.readFileSync(path.join(dataFolder, file));
  if (bytes.length !== side * side * 3)
    throw new Error(`${file}: ${bytes.length} bytes, expected ${side * side * 3}`);
  return Float32Array.from(bytes);
}

async function main() {
  await tf.setBackend('cpu');
  await tf.ready();
  await faceapi.nets.faceLandmark68Net.loadFromDisk(path.join(packageFolder, 'model'));
  const cases = [
    ['face1', crop('face1.rgb')], ['face2', crop('face2.rgb')], ['face3', crop('face3.rgb')],
    ['face4', crop('face4.rgb')], ['pattern', pattern()],
  ];
  const lines = [`# 136 outputs per case of face-api ${faceapi.version} on TensorFlow.js ${tf.version_core} (${tf.getBackend()})`];
  for (const [name, values] of cases) {
    const input = tf.tensor3d(values, [side, side, 3], 'float32');
    const output = faceapi.nets.faceLandmark68Net.runNet(await faceapi.toNetInput(input));
    const data = await output.data();
    lines.push(name, Array.from(data, (v) => v.toPrecision(9)).join(' '));
    tf.dispose([input, output]);
  }
  fs.writeFileSync(path.join(dataFolder, 'landmarks_expected.txt'), `${lines.join('\n')}\n`);
}

main().catch((error) => { process.stderr.write(`${error.stack}\n`); process.exit(1); });
