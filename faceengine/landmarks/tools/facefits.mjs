// Writes the 68-point fits of the face-api package (npm @vladmandic/face-api, MIT) on photos as JSON:
// for every face its detector box and the landmark network's 68 points, in photo pixels. demofits.json
// was made with it from the package's demo photos and scikit-image's astronaut.png.
//
//   node facefits.mjs <package folder> <out.json> <photo.rgb>...
//
// The photos are raw RGB with an 8-byte header (width and height, 32-bit little-endian), for instance
// from Python: Image.open(p).convert('RGB') -> struct.pack('<II', w, h) + im.tobytes(). The script runs
// on @tensorflow/tfjs's CPU backend; it imports the package's dist/face-api.esm-nobundle.js, which also
// names the wasm and webgl backends: where those are not installed, empty modules in their place do.
import fs from 'fs';
import path from 'path';

const [pkg, outFile, ...photos] = process.argv.slice(2);
const faceapi = await import(path.resolve(pkg, 'dist/face-api.esm-nobundle.js'));
const tf = faceapi.tf;

async function load(net, name) {
  const manifest = JSON.parse(fs.readFileSync(path.join(pkg, 'model', `${name}-weights_manifest.json`)));
  const buf = fs.readFileSync(path.join(pkg, 'model', manifest[0].paths[0]));
  net.loadFromWeightMap(tf.io.decodeWeights(buf.buffer.slice(buf.byteOffset, buf.byteOffset + buf.byteLength),
                                            manifest[0].weights));
}

await tf.setBackend('cpu');
await tf.ready();
await load(faceapi.nets.ssdMobilenetv1, 'ssd_mobilenetv1_model');
await load(faceapi.nets.faceLandmark68Net, 'face_landmark_68_model');
const out = {};
for (const file of photos) {
  const b = fs.readFileSync(file);
  const w = b.readUInt32LE(0), h = b.readUInt32LE(4);
  const t = tf.tensor3d(new Uint8Array(b.buffer, b.byteOffset + 8, w * h * 3), [h, w, 3], 'int32');
  const faces = await faceapi.detectAllFaces(t, new faceapi.SsdMobilenetv1Options({minConfidence: 0.5}))
                    .withFaceLandmarks();
  out[path.basename(file)] = faces.map((r) => ({
    box: [r.detection.box.x, r.detection.box.y, r.detection.box.width, r.detection.box.height],
    points: r.landmarks.positions.map((p) => [p.x, p.y]),
  }));
  t.dispose();
}
fs.writeFileSync(outFile, JSON.stringify(out));
