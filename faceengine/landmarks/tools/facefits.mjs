import * as faceapi from './face-api.esm-nobundle.js';
import fs from 'fs';
const tf = faceapi.tf;
async function load(net, name) {
  const m = JSON.parse(fs.readFileSync(`/tmp/faceapi/package/model/${name}-weights_manifest.json`));
  const buf = fs.readFileSync(`/tmp/faceapi/package/model/${m[0].paths[0]}`);
  const ab = buf.buffer.slice(buf.byteOffset, buf.byteOffset + buf.byteLength);
  net.loadFromWeightMap(tf.io.decodeWeights(ab, m[0].weights));
}
await tf.setBackend('cpu'); await tf.ready();
await load(faceapi.nets.ssdMobilenetv1, 'ssd_mobilenetv1_model');
await load(faceapi.nets.faceLandmark68Net, 'face_landmark_68_model');
const out = {};
for (const f of process.argv.slice(2)) {
  const b = fs.readFileSync(f); const w = b.readUInt32LE(0), h = b.readUInt32LE(4);
  const t = tf.tensor3d(new Uint8Array(b.buffer, b.byteOffset + 8, w * h * 3), [h, w, 3], 'int32');
  const res = await faceapi.detectAllFaces(t, new faceapi.SsdMobilenetv1Options({minConfidence: 0.5})).withFaceLandmarks();
  out[f] = res.map(r => ({score: r.detection.score, box: [r.detection.box.x, r.detection.box.y, r.detection.box.width, r.detection.box.height],
    pts: r.landmarks.positions.map(p => [p.x, p.y])}));
  console.error(f, w, h, res.length);
  t.dispose();
}
fs.writeFileSync('ref.json', JSON.stringify(out));
