// Compares the engine's frames of Lottie documents with lottie-web's canvas renderer in headless Chromium.
// Run through compare.sh, which installs what this needs; `node compare.mjs --help` lists the options.
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');

const usage = `usage: compare.sh [--frames N] [--pairs DIR [--pairs-all]] [--verbose] [FILE|FOLDER ...]

Renders N frames (default 5, spread from the first to the last) of each Lottie document with the engine
(\`vxm render\`) and with lottie-web's canvas renderer, and prints the share of differing pixels per frame.
A pixel counts by the larger of its two alphas; it differs when a channel (straight RGBA) differs by more than
16/255. match: under 0.5 % on every compared frame; close: under 5 %; differs: more; refused: the engine does
not open the document, or lottie-web fails. Files named in known-differences.txt are reported apart.

FOLDER: every .json file below it. Default: samples/*.json, this folder's corpus/, and the example animations
of Debian's rlottie source package.
--pairs DIR  writes DIR/NAME.fFRAME.png for every frame of a file that does not match: the engine's frame,
             lottie-web's and the differing pixels (red), side by side over a checkerboard.
--pairs-all  writes them for every compared frame.
--verbose    adds the page's script errors.

Settings: VXM (the vxm command; default build/default/bin/vxm, else build/vxm/bin/vxm),
CHROMIUM (default: chromium on PATH).`;

const matchShare = 0.005;
const closeShare = 0.05;
const channelTolerance = 16;
const pageTimeoutMs = 90000;
const engineTimeoutMs = 60000;

function parseArgs(argv) {
  const opts = { frames: 5, pairs: null, pairsAll: false, verbose: false, inputs: [] };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--help' || a === '-h') {
      console.log(usage);
      process.exit(0);
    } else if (a === '--frames') {
      opts.frames = Number(argv[++i]);
      if (!Number.isInteger(opts.frames) || opts.frames < 1) fail('--frames takes a whole number above 0');
    } else if (a === '--pairs') {
      opts.pairs = argv[++i];
      if (!opts.pairs) fail('--pairs takes a folder');
    } else if (a === '--pairs-all') {
      opts.pairsAll = true;
    } else if (a === '--verbose') {
      opts.verbose = true;
    } else if (a.startsWith('-')) {
      fail(`unknown option ${a}`);
    } else {
      opts.inputs.push(a);
    }
  }
  return opts;
}

function fail(message) {
  console.error(`compare: ${message}\n\n${usage}`);
  process.exit(2);
}

// Each input as [path, name shown]: a folder's files are named relative to the folder.
function collect(inputs) {
  const files = [];
  const walk = (dir, root) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
      const p = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(p, root);
      else if (entry.isFile() && entry.name.endsWith('.json')) files.push([p, path.relative(root, p)]);
    }
  };
  for (const input of inputs) {
    if (!fs.existsSync(input)) fail(`no such file or folder: ${input}`);
    if (fs.statSync(input).isDirectory()) walk(input, input);
    else files.push([input, path.basename(input)]);
  }
  return files;
}

// known-differences.txt: "NAME | REASON" a line, NAME as shown (or its base name); # starts a comment.
function readKnown() {
  const known = new Map();
  const file = path.join(here, 'known-differences.txt');
  if (!fs.existsSync(file)) return known;
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (!line.trim() || line.startsWith('#')) continue;
    const bar = line.lastIndexOf(' | ');
    if (bar < 0) throw new Error(`known-differences.txt: no " | " in: ${line}`);
    known.set(line.slice(0, bar).trim(), line.slice(bar + 3).trim());
  }
  return known;
}

function run(cmd, args, options) {
  return new Promise((resolve) => {
    execFile(cmd, args, { encoding: 'buffer', maxBuffer: 1 << 30, ...options }, (error, stdout, stderr) => {
      resolve({ error, stdout, stderr: stderr.toString('utf8').trim() });
    });
  });
}

function failure(result) {
  if (result.error.killed) return `no answer in ${engineTimeoutMs / 1000} s`;
  return firstLine(result.stderr) || firstLine(result.error.message);
}

function firstLine(text) {
  return (text || '').split('\n').find((l) => l.trim()) || '';
}

// Frame numbers spread evenly from the first to the last, each once.
function spread(frameCount, n) {
  if (n === 1 || frameCount === 1) return [0];
  const frames = new Set();
  for (let k = 0; k < n; k++) frames.add(Math.round(((frameCount - 1) * k) / (n - 1)));
  return [...frames].sort((a, b) => a - b);
}

async function engineFrames(vxm, file, frames) {
  const info = await run(vxm, ['info', '--json', file], { timeout: engineTimeoutMs });
  if (info.error) return { refused: `engine: ${failure(info)}` };
  const facts = JSON.parse(info.stdout.toString('utf8'));
  const chosen = spread(facts.frames, frames);
  const render = await run(
    vxm,
    ['render', file, '--frames', chosen.join(','), '--out', '-', '--pix-fmt', 'rgba', '-q'],
    { timeout: engineTimeoutMs },
  );
  if (render.error) return { refused: `engine render: ${failure(render)}` };
  const size = facts.width * facts.height * 4;
  if (render.stdout.length !== size * chosen.length) {
    return { refused: `engine render: ${render.stdout.length} bytes, not ${chosen.length} frames of ${size}` };
  }
  const pixels = chosen.map((_, i) => render.stdout.subarray(i * size, (i + 1) * size));
  return { width: facts.width, height: facts.height, frameCount: facts.frames, frames: chosen, pixels };
}

// The page lottie-web draws in: served from a made-up origin, with the document's folder below /doc/ so that
// outside pictures ("u": "images/") resolve as in a browser; nothing else is fetched.
const origin = 'http://lottie-reference.test';
const pageHtml = `<!doctype html><html><head><meta charset="utf-8"><script src="/lottie.js"></script></head>
<body style="margin:0"><script>
window.renderFrames = (text, width, height, frames) => new Promise((resolve, reject) => {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  document.body.appendChild(canvas);
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  const anim = lottie.loadAnimation({
    renderer: 'canvas', loop: false, autoplay: false, animationData: JSON.parse(text),
    // With clearCanvas (lottie-web 5.12 and later) nested opacities replace each other instead of multiplying;
    // without it lottie-web keeps the canvas's own state, and the page clears the canvas itself.
    rendererSettings: { context: ctx, clearCanvas: false, dpr: 1, preserveAspectRatio: 'xMidYMid meet' },
  });
  const encode = (data) => new Promise((done, failed) => {
    const reader = new FileReader();
    reader.onload = () => done(reader.result.slice(reader.result.indexOf(',') + 1));
    reader.onerror = () => failed(reader.error);
    reader.readAsDataURL(new Blob([data]));
  });
  anim.addEventListener('data_failed', () => reject(new Error('lottie-web: data failed')));
  anim.addEventListener('error', (e) => reject(new Error('lottie-web: ' + (e && e.nativeError || e))));
  anim.addEventListener('DOMLoaded', async () => {
    try {
      const out = [];
      for (const f of frames) {
        ctx.save();
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.clearRect(0, 0, width, height);
        ctx.restore();
        anim.goToAndStop(f, true);
        out.push(await encode(ctx.getImageData(0, 0, width, height).data));
      }
      resolve(out);
    } catch (e) {
      reject(e);
    }
  });
});
</script></body></html>`;

function contentType(file) {
  const ext = path.extname(file).toLowerCase();
  return (
    { '.png': 'image/png', '.jpg': 'image/jpeg', '.jpeg': 'image/jpeg', '.webp': 'image/webp', '.gif': 'image/gif',
      '.svg': 'image/svg+xml', '.json': 'application/json' }[ext] || 'application/octet-stream'
  );
}

class Reference {
  constructor(chromium) {
    this.chromium = chromium;
    this.lottieJs = fs.readFileSync(path.join(here, 'node_modules/lottie-web/build/player/lottie_canvas.js'));
  }

  async start() {
    this.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lottie-reference-'));
    const args = [
      '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', `--user-data-dir=${this.profile}`,
      '--hide-scrollbars', '--mute-audio', '--force-device-scale-factor=1',
    ];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    this.browser = await puppeteer.launch({
      executablePath: this.chromium, ignoreDefaultArgs: true, args, pipe: true, protocolTimeout: pageTimeoutMs * 2,
    });
  }

  async stop() {
    if (this.browser) await this.browser.close().catch(() => this.browser.process()?.kill('SIGKILL'));
    this.browser = null;
    if (this.profile) fs.rmSync(this.profile, { recursive: true, force: true });
  }

  async restart() {
    await this.stop();
    await this.start();
  }

  async render(file, width, height, frames) {
    const text = fs.readFileSync(file, 'utf8');
    const folder = path.resolve(path.dirname(file));
    const page = await this.browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      const url = new URL(request.url());
      if (url.origin !== origin) return request.abort();
      if (url.pathname === '/doc/page.html') return request.respond({ contentType: 'text/html', body: pageHtml });
      if (url.pathname === '/lottie.js') {
        return request.respond({ contentType: 'text/javascript', body: this.lottieJs });
      }
      if (url.pathname.startsWith('/doc/')) {
        const target = path.resolve(folder, decodeURIComponent(url.pathname.slice(5)));
        if (target.startsWith(folder + path.sep) && fs.existsSync(target) && fs.statSync(target).isFile()) {
          return request.respond({ contentType: contentType(target), body: fs.readFileSync(target) });
        }
      }
      return request.respond({ status: 404, body: '' });
    });
    let timer;
    try {
      await page.goto(`${origin}/doc/page.html`, { timeout: pageTimeoutMs });
      const timeout = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`lottie-web: no frames in ${pageTimeoutMs / 1000} s`)), pageTimeoutMs);
      });
      const encoded = await Promise.race([
        page.evaluate((t, w, h, f) => window.renderFrames(t, w, h, f), text, width, height, frames),
        timeout,
      ]);
      return { pixels: encoded.map((b) => Buffer.from(b, 'base64')), errors };
    } catch (e) {
      // A page that hung may have taken the browser with it.
      if (/no frames in|timed out/i.test(e.message)) await this.restart().catch(() => {});
      const detail = errors.length ? ` (${errors[0]})` : '';
      return { refused: `${firstLine(e.message).replace(/^(?!lottie-web)/, 'lottie-web: ')}${detail}` };
    } finally {
      clearTimeout(timer);
      if (this.browser) await page.close().catch(() => {});
    }
  }
}

// The alpha-weighted share of pixels where a channel differs by more than the tolerance; also a mask of them.
function difference(a, b) {
  let total = 0;
  let differing = 0;
  const mask = new Uint8Array(a.length / 4);
  for (let i = 0, p = 0; i < a.length; i += 4, p++) {
    const weight = Math.max(a[i + 3], b[i + 3]);
    if (weight === 0) continue;
    total += weight;
    if (
      Math.abs(a[i] - b[i]) > channelTolerance || Math.abs(a[i + 1] - b[i + 1]) > channelTolerance ||
      Math.abs(a[i + 2] - b[i + 2]) > channelTolerance || Math.abs(a[i + 3] - b[i + 3]) > channelTolerance
    ) {
      differing += weight;
      mask[p] = weight;
    }
  }
  // share: over the pixels drawn (the stricter figure); ofFrame: over all the frame's pixels, as the issue words it.
  return { share: total === 0 ? 0 : differing / total, ofFrame: differing / (255 * (a.length / 4)), drawn: total / 255, mask };
}

function png(width, height, rgb) {
  const chunk = (type, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, 'ascii');
    data.copy(out, 8);
    out.writeUInt32BE(zlib.crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bits per channel
  header[9] = 2; // RGB
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) rgb.copy(rows, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(rows, { level: 6 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// Engine | lottie-web | differing pixels, each shrunk by a whole factor to at most 640 px, over a checkerboard.
function sideBySide(width, height, engine, reference, mask) {
  const step = Math.max(1, Math.ceil(Math.max(width / 640, height / 640)));
  const w = Math.ceil(width / step);
  const h = Math.ceil(height / step);
  const gap = 8;
  const outW = w * 3 + gap * 2;
  const out = Buffer.alloc(outW * h * 3, 255);
  const checker = (x, y) => (((x >> 3) + (y >> 3)) & 1 ? 204 : 153);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const acc = [new Float64Array(4), new Float64Array(4)];
      let diff = 0;
      let n = 0;
      for (let sy = y * step; sy < Math.min(height, (y + 1) * step); sy++) {
        for (let sx = x * step; sx < Math.min(width, (x + 1) * step); sx++) {
          const i = (sy * width + sx) * 4;
          [engine, reference].forEach((img, k) => {
            const alpha = img[i + 3] / 255;
            acc[k][0] += img[i] * alpha;
            acc[k][1] += img[i + 1] * alpha;
            acc[k][2] += img[i + 2] * alpha;
            acc[k][3] += alpha;
          });
          diff += mask[sy * width + sx];
          n++;
        }
      }
      const bg = checker(x, y);
      for (let k = 0; k < 2; k++) {
        const o = (y * outW + x + k * (w + gap)) * 3;
        const alpha = acc[k][3] / n;
        for (let c = 0; c < 3; c++) out[o + c] = Math.round(acc[k][c] / n + bg * (1 - alpha));
      }
      const o = (y * outW + x + 2 * (w + gap)) * 3;
      const d = diff / n / 255;
      out[o] = Math.round(bg * (1 - d) + 255 * d);
      out[o + 1] = Math.round(bg * (1 - d));
      out[o + 2] = Math.round(bg * (1 - d));
    }
  }
  // Small stages are enlarged, each pixel a square, so that their edges can be seen.
  const zoom = Math.max(1, Math.floor(320 / Math.max(w, h)));
  if (zoom === 1) return png(outW, h, out);
  const big = Buffer.alloc(outW * zoom * h * zoom * 3);
  for (let y = 0; y < h * zoom; y++) {
    for (let x = 0; x < outW * zoom; x++) {
      out.copy(big, (y * outW * zoom + x) * 3, (Math.floor(y / zoom) * outW + Math.floor(x / zoom)) * 3,
        (Math.floor(y / zoom) * outW + Math.floor(x / zoom)) * 3 + 3);
    }
  }
  return png(outW * zoom, h * zoom, big);
}

function classify(worst) {
  return worst < matchShare ? 'match' : worst < closeShare ? 'close' : 'differs';
}

function percent(share) {
  return `${(share * 100).toFixed(2)} %`;
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  const vxm =
    process.env.VXM ||
    [path.join(repo, 'build/default/bin/vxm'), path.join(repo, 'build/vxm/bin/vxm')].find((p) => fs.existsSync(p));
  if (!vxm || !fs.existsSync(vxm)) fail('no vxm command: build it (cmake --workflow --preset vxm) or set VXM');
  const chromium = process.env.CHROMIUM;
  if (!chromium) fail('CHROMIUM is not set (compare.sh sets it)');
  const files = collect(opts.inputs);
  if (files.length === 0) fail('no documents to compare');
  const known = readKnown();
  if (opts.pairs) fs.mkdirSync(opts.pairs, { recursive: true });

  const reference = new Reference(chromium);
  await reference.start();
  const results = [];
  try {
    for (const [file, name] of files) {
      const result = { name, reason: known.get(name) ?? known.get(path.basename(name)) };
      const engine = await engineFrames(vxm, file, opts.frames);
      if (engine.refused) {
        result.status = 'refused';
        result.detail = engine.refused;
      } else {
        const ref = await reference.render(file, engine.width, engine.height, engine.frames);
        if (ref.refused) {
          result.status = 'refused';
          result.detail = ref.refused;
        } else {
          result.shares = engine.frames.map((f, i) => {
            const { share, ofFrame, drawn, mask } = difference(engine.pixels[i], ref.pixels[i]);
            if (opts.pairs && (opts.pairsAll || share >= matchShare)) {
              const out = path.join(opts.pairs, `${name.replace(/[/\\]/g, '_')}.f${f}.png`);
              fs.writeFileSync(out, sideBySide(engine.width, engine.height, engine.pixels[i], ref.pixels[i], mask));
            }
            return [f, share, drawn, ofFrame];
          });
          const stage = engine.width * engine.height;
          const worst = Math.max(...result.shares.map(([, s]) => s));
          result.worst = worst;
          result.status = classify(worst);
          result.worstOfFrame = Math.max(...result.shares.map(([, , , s]) => s));
          result.statusOfFrame = classify(result.worstOfFrame);
          // A share of a nearly empty frame is a share of a few pixels: say how few.
          const few = (drawn) => (drawn > 0 && drawn < stage / 100 ? ` of ${Math.round(drawn)} px` : '');
          result.detail = result.shares.map(([f, s, drawn]) => `${f}: ${percent(s)}${few(drawn)}`).join(', ');
          result.detail += `; of the frame ${result.shares.map(([, , , s]) => percent(s)).join(', ')}`;
          result.detail += `  (${engine.width}x${engine.height}, ${engine.frameCount} frames)`;
          if (opts.verbose && ref.errors.length) result.detail += `; page errors: ${ref.errors.join('; ')}`;
        }
      }
      results.push(result);
      const both = result.statusOfFrame && result.statusOfFrame !== result.status ? ` (${result.statusOfFrame} of the frame)` : '';
      console.log(`${result.status.padEnd(7)} ${name}${both}  ${result.detail}${result.reason ? `  [known: ${result.reason}]` : ''}`);
    }
  } finally {
    await reference.stop();
  }

  const counted = results.filter((r) => !r.reason);
  const count = (list, status) => list.filter((r) => r.status === status).length;
  const ofFrame = counted.map((r) => ({ status: r.statusOfFrame || r.status }));
  console.log('');
  console.log(
    `match ${count(ofFrame, 'match')}, close ${count(ofFrame, 'close')}, differs ${count(ofFrame, 'differs')}, ` +
      `refused ${count(ofFrame, 'refused')}   (share of the frame's pixels)`,
  );
  console.log(
    `match ${count(counted, 'match')}, close ${count(counted, 'close')}, differs ${count(counted, 'differs')}, ` +
      `refused ${count(counted, 'refused')}   (share of the drawn pixels, stricter)`,
  );
  const apart = results.filter((r) => r.reason);
  if (apart.length) {
    console.log(`known differences (lottie-web's faults, features the engine does not draw), counted apart: ${apart.length}`);
    for (const r of apart) console.log(`  ${r.name} (${r.status}${r.worst !== undefined ? `, worst ${percent(r.worst)}` : ''}): ${r.reason}`);
  }
  const worst = counted.filter((r) => r.status === 'differs').sort((a, b) => b.worst - a.worst);
  if (worst.length) {
    console.log('differs (share of the drawn pixels), worst first; the share of the frame beside it:');
    for (const r of worst) {
      console.log(`  ${percent(r.worst).padStart(8)}  ${percent(r.worstOfFrame).padStart(8)}  ${r.name}`);
    }
  }
}

export { Reference, engineFrames, difference, sideBySide, png };

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main().catch((e) => {
    console.error(`compare: ${e.stack || e}`);
    process.exit(1);
  });
}
