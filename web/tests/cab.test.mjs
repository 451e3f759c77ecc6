// The desk cab in a real browser: the page from file://, driven by keyboard,
// mouse and touch, checked against the native atshost and doorctl.so, with
// axe-core's accessibility rules, at five screen sizes; and what it costs.
//   CAB_PAGE        the built page (build/web/cab.html)
//   CAB_NATIVE_DIR  a native build folder: host/atshost, doorctl.so and
//                   web/other-closetime/doorctl.so (another default closing time)
//   CAB_OUT_DIR     where the screenshots and the saved drives go
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { pathToFileURL } from "node:url";
import zlib from "node:zlib";
import { axeSource, launch } from "./browser.mjs";
import { PHASES, cells, driveWithout } from "./meanings_off.mjs";

const PAGE = process.env.CAB_PAGE;
const NATIVE = process.env.CAB_NATIVE_DIR;
if (!PAGE || !NATIVE) throw new Error("CAB_PAGE and CAB_NATIVE_DIR name the page and a native build folder (ctest --preset web sets both)");
const OUT = process.env.CAB_OUT_DIR || fs.mkdtempSync("/tmp/cab-out-");
const atshost = path.join(NATIVE, "host", "atshost");
const plugin = path.join(NATIVE, "doorctl.so");
const otherPlugin = path.join(NATIVE, "web", "other-closetime", "doorctl.so");
const URL_OF_PAGE = pathToFileURL(PAGE).href;
fs.mkdirSync(OUT, { recursive: true });

let browser;
before(async () => {
  for (const f of [PAGE, atshost, plugin, otherPlugin]) assert.ok(fs.existsSync(f), `${f} is missing`);
  browser = await launch();
});
after(async () => browser && (await browser.close()));

async function open(query = "?paused", contextOptions = {}, initScript = null) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1000 }, acceptDownloads: true, ...contextOptions });
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  const messages = [];
  const requests = [];
  page.on("request", (r) => requests.push(r.url()));
  page.on("console", (m) => messages.push(`${m.type()}: ${m.text()}`));
  page.on("pageerror", (e) => messages.push(`error: ${e.message}`));
  await page.goto(URL_OF_PAGE + query);
  await page.evaluate(() => window.cab.ready);
  page.closeAll = () => context.close();
  return { page, messages, requests };
}

// The page's host, stepped frame by frame, with the driver at the keyboard.
function driver(page) {
  const d = {
    state: () => page.evaluate(() => window.cab.state()),
    step: (n) => page.evaluate((n) => window.cab.step(n), n),
    async press(key, times = 1) {
      for (let i = 0; i < times; ++i) await page.keyboard.press(key);
    },
    seen: new Map(), // slot -> set of lamp states seen
    // Every lamp on screen shows its slot as of the latest frame, in colour
    // and in words.
    async checkLamps() {
      const { lamps, words, frame } = await page.evaluate(() => ({
        lamps: window.cab.lamps(),
        words: Object.fromEntries([...document.querySelectorAll("#lamps .lamp")].map((l) => [l.dataset.slot, l.querySelector(".state").textContent])),
        frame: window.cab.lastFrame(),
      }));
      for (const [slot, value] of Object.entries(frame.panel)) {
        assert.equal(lamps[slot], value !== 0, `lamp ${slot} at ${frame.t} ms: slot ${value}`);
        assert.equal(words[slot], value !== 0 ? "on" : "off", `lamp ${slot}'s words at ${frame.t} ms`);
        if (!d.seen.has(slot)) d.seen.set(slot, new Set());
        d.seen.get(slot).add(value !== 0);
      }
      return frame;
    },
    async until(what, pred, chunk = 5, limit = 30000) {
      for (let n = 0; n < limit; n += chunk) {
        const s = await d.state();
        if (pred(s)) return s;
        await d.step(chunk);
        if (n % 100 === 0) await d.checkLamps();
      }
      throw new Error(`never ${what}`);
    },
    words: () => page.evaluate(() => [...document.querySelectorAll("#state-words li")].map((li) => li.textContent)),
  };
  return d;
}

function atshostRun(pluginFile, dir, scenario, ...more) {
  return spawnSync(atshost, ["run", pluginFile, scenario, ...more], { cwd: dir, encoding: "utf8", maxBuffer: 1 << 28 });
}

// Every handle and documented slot of every frame, as expectations at that
// frame's time: an independent check of the page's record against atshost's.
function expectationsFor(log) {
  const lines = [];
  const handles = ["brake", "power", "reverser", "constant-speed"];
  for (const f of log) {
    handles.forEach((h, i) => lines.push(`expect ${h} = ${f.h[i]} at ${f.t}`));
    for (const [slot, v] of Object.entries(f.panel)) lines.push(`expect panel ${slot} = ${v} at ${f.t}`);
    for (const [slot, v] of Object.entries(f.sound)) lines.push(`expect sound ${slot} = ${v} at ${f.t}`);
  }
  return lines.join("\n") + "\n";
}

async function saved(page, button, file) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click(button)]);
  await download.saveAs(file);
  return fs.readFileSync(file, "utf8");
}

// axe-core's findings on the page as it is now, serious and critical ones
// with their rule and where.
async function axe(page, where) {
  if (!(await page.evaluate(() => !!window.axe))) await page.addScriptTag({ content: axeSource });
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ["violations"] }));
  const byImpact = {};
  for (const v of result.violations) byImpact[v.impact] = (byImpact[v.impact] || 0) + v.nodes.length;
  console.log(`axe-core ${result.testEngine.version}, ${where}: violations by impact ${JSON.stringify(byImpact)}`);
  return result.violations
    .filter((v) => v.impact === "critical" || v.impact === "serious")
    .map((v) => `${v.impact} ${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

const SIZES = [
  [360, 740],
  [390, 844],
  [768, 1024],
  [1280, 900],
  [1920, 1080],
];

// A stand at Aston with the left side released and the host's doors open:
// the page at its fullest.
async function standReleased(page) {
  const d = driver(page);
  await d.step(40);
  await d.press("d");
  await d.step(100);
  await page.evaluate(() => window.cab.drawTimeline());
  return d;
}

// The live timeline's redraws, 40 of them, each after a reference of the same
// kinds of work (numbers written into a long SVG text, which is then
// URI-encoded), so that a busy or slow machine slows both alike. On the
// 15-core machine of docs/performance.md the redraw took 1.4 to 1.6 times the
// reference (2.4 to 3.8 ms against 1.7 to 2.6); the budget is REDRAW_MS, or
// 2.5 times the reference where that is more, so a slower or busier machine
// gets a budget longer in proportion and a faster one never a shorter one.
const REDRAW_MS = 3;
const REDRAW_REFERENCE_MS = 1.2;
async function timedRedraws(page) {
  const { redraws, references } = await page.evaluate(() => {
    const reference = () => {
      const start = performance.now();
      let svg = "<svg>";
      for (let i = 0; i < 1500; ++i) svg += `<path d="M${(i * 1.37).toFixed(2)} ${((i % 97) * 3.5).toFixed(1)}h${i % 13}"/>`;
      const encoded = encodeURIComponent(svg + "</svg>");
      return encoded.length > 0 ? performance.now() - start : 0;
    };
    const references = [];
    for (let i = 0; i < 40; ++i) {
      references.push(reference());
      window.cab.drawTimeline();
    }
    return { redraws: window.cab.redraws().slice(-40), references };
  });
  const sorted = (list) => [...list].sort((a, b) => a - b);
  const r = sorted(redraws);
  const median = r[20];
  const reference = sorted(references)[20];
  const budget = REDRAW_MS * Math.max(1, reference / REDRAW_REFERENCE_MS);
  const text = `median ${median.toFixed(2)} ms, worst ${r[39].toFixed(2)} ms (40 redraws; budget ${budget.toFixed(2)} ms: the reference took ${reference.toFixed(2)} ms against ${REDRAW_REFERENCE_MS})`;
  return { median, budget, text };
}

// A page of fixed content made like the cab's, for calibration: a long
// base64 text of gzip-compressed bytes, a few thousand small functions, and
// at its start the same unpacking (atob, a loop of bytes, the browser's gzip
// stream), then every function called once; loaded as the cab's page is (a
// fresh context, from file://) and timed from its document's start to the
// end of that work. Most of the cab's own start is of the same kinds
// (parsing a large page and its scripts, unpacking), which a busy or small
// machine slows far more than a loop of arithmetic. CALIBRATION_MS is what
// it took where the first frame's 300 ms hold (on 13 cores of the 15-core
// machine of docs/performance.md, other builds running): a machine that
// takes longer gets a budget longer in proportion; a faster one never gets
// a shorter one.
const CALIBRATION_MS = 150;
const CALIBRATION_PAGE = path.join(OUT, "calibration.html");
{
  const bytes = Buffer.alloc(320 * 1024);
  let x = 1;
  for (let i = 0; i < bytes.length; ++i) {
    x = (Math.imul(x, 1103515245) + 12345) | 0;
    bytes[i] = i % 7 === 0 ? (x >>> 24) & 0xff : (i >> 5) & 0x3f;
  }
  const data = zlib.gzipSync(bytes, { level: 9 }).toString("base64");
  const functions = Array.from({ length: 3000 }, (_, i) => `function f${i}(a) { return (a * ${i + 3} + ${i}) ^ (a >>> ${i % 13}); }`);
  const calls = Array.from({ length: 3000 }, (_, i) => `s = f${i}(s) | 0;`);
  fs.writeFileSync(
    CALIBRATION_PAGE,
    `<!doctype html><meta charset="utf-8"><title>calibration</title>
<script>const DATA = "${data}";</script>
<script>
${functions.join("\n")}
const text = atob(DATA);
const gz = new Uint8Array(text.length);
for (let i = 0; i < text.length; ++i) gz[i] = text.charCodeAt(i);
new Response(new Blob([gz]).stream().pipeThrough(new DecompressionStream("gzip"))).arrayBuffer().then((unpacked) => {
  let s = unpacked.byteLength;
  ${calls.join("\n  ")}
  window.calibrationResult = s;
  window.calibrationDoneAt = performance.now();
});
</script>`,
  );
}

test("the page loads from file:// by itself, with no console message and no request, in under 300 KB and 300 ms", async () => {
  // The page's own cost: from the moment its document exists (a script the
  // browser runs before any of the page's own) to the first frame, so the
  // parsing, the scripts, the WebAssembly's unpacking, compiling and start
  // and the frame itself. Before that moment the time is the browser's:
  // starting a renderer process for the fresh context and committing the
  // navigation, which on a small busy machine came to 100 ms and more and
  // says nothing of the page. (Navigation to the first frame is printed
  // too.)
  const documentAt = () => {
    window.cabDocumentAt = performance.now();
  };
  const costs = [];
  const firsts = [];
  const calibrations = [];
  // Five cold loads, each in a fresh context, after one that warms the
  // browser's own start (not counted), each with a calibration load beside
  // it: the medians, so one load slowed by a busy machine does not decide.
  for (let i = 0; i < 6; ++i) {
    const calibration = await browser.newContext();
    await calibration.addInitScript(documentAt);
    const reference = await calibration.newPage();
    await reference.goto(pathToFileURL(CALIBRATION_PAGE).href);
    await reference.waitForFunction(() => window.calibrationDoneAt !== undefined);
    const took = await reference.evaluate(() => window.calibrationDoneAt - window.cabDocumentAt);
    await calibration.close();

    const { page, messages, requests } = await open("", {}, documentAt);
    await page.waitForFunction(() => window.cab.firstFrameAt() !== null);
    await page.waitForTimeout(300);
    const { t, first, begun } = await page.evaluate(() => ({
      t: window.cab.state().t,
      first: window.cab.firstFrameAt(),
      begun: window.cabDocumentAt,
    }));
    assert.ok(t >= 160, `the clock ran only to ${t} ms`);
    assert.deepEqual(messages, []);
    // Everything it needs is inside: it asks for nothing but itself.
    assert.deepEqual(requests, [URL_OF_PAGE]);
    assert.ok(typeof begun === "number" && begun <= first, `the document began at ${begun} ms, the first frame came at ${first} ms`);
    if (i > 0) {
      firsts.push(first);
      costs.push(first - begun);
      calibrations.push(took);
    }
    await page.closeAll();
  }
  const size = fs.statSync(PAGE).size;
  const median = (list) => [...list].sort((a, b) => a - b)[2];
  const ms = (list) => list.map((f) => f.toFixed(1)).join(", ");
  const scale = Math.max(1, median(calibrations) / CALIBRATION_MS);
  const budget = 300 * scale;
  console.log(
    `page size: ${size} bytes (${(size / 1024).toFixed(1)} KiB); document to first frame over 5 cold loads: ${ms(costs)} ms ` +
      `(median ${median(costs).toFixed(1)}, budget ${budget.toFixed(0)}: the calibration took ${ms(calibrations)} ms, ` +
      `median ${median(calibrations).toFixed(1)} against ${CALIBRATION_MS}); navigation to first frame: ${ms(firsts)} ms (median ${median(firsts).toFixed(1)})`,
  );
  assert.ok(size < 300 * 1024, `the page is ${size} bytes`);
  assert.ok(
    median(costs) < budget,
    `the first frame came ${median(costs)} ms after the document began (median of 5), over the budget of 300 ms scaled by this machine's calibration to ${budget.toFixed(0)} ms`,
  );
});

test("every screen from 360 px: no sideways scroll, the desk's controls on screen, a compact header", async () => {
  for (const [width, height] of SIZES) {
    const { page, messages } = await open("?paused", { viewport: { width, height } });
    await standReleased(page);
    const m = await page.evaluate(() => {
      const right = (sel) => Math.max(...[...document.querySelectorAll(sel)].map((e) => e.getBoundingClientRect().right));
      return {
        scroll: document.documentElement.scrollWidth,
        inner: innerWidth,
        header: document.querySelector("header").getBoundingClientRect().height,
        controls: right("#cab button, #cab input, #speed-value, #handles .handle"),
        desk: document.querySelector("#cab").getBoundingClientRect().bottom,
        timelineTop: document.querySelector("#timeline").getBoundingClientRect().top,
      };
    });
    await page.screenshot({ path: path.join(OUT, `cab-${width}x${height}.png`) });
    console.log(`screen ${width}x${height}: page width ${m.scroll} px, header ${m.header} px, rightmost desk control at ${m.controls.toFixed(0)} px, the timeline from ${m.timelineTop.toFixed(0)} px`);
    assert.ok(m.scroll <= width, `${width}x${height}: the page is ${m.scroll} px wide`);
    assert.ok(m.controls <= width, `${width}x${height}: a desk control ends at ${m.controls} px`);
    assert.ok(m.header <= 90, `${width}x${height}: the header is ${m.header} px tall`);
    // Wide enough, the desk and the start of the timeline are seen together.
    if (width >= 1280) assert.ok(m.timelineTop < height - 150, `${width}x${height}: the timeline starts at ${m.timelineTop} px`);
    assert.deepEqual(messages, []);
    await page.closeAll();
  }
});

test("axe-core finds no serious or critical fault on the desk, with the settings open, and mid-stop", async () => {
  const { page, messages } = await open();
  assert.deepEqual(await axe(page, "the desk at rest"), []);
  await page.fill("#ini-plugin", "[DATA]\nclosetime=3s\n[Key]\nDoorX=E\n");
  await page.waitForSelector("#lint-plugin li.error");
  await page.focus("#ini-plugin");
  await page.locator("#settings").scrollIntoViewIfNeeded();
  assert.deepEqual(await axe(page, "the settings open, with findings"), []);
  await page.click("#reload");
  const d = await standReleased(page);
  await d.until("host doors open", (s) => s.hostDoors === "open");
  assert.deepEqual(await axe(page, "mid-stop, released, host doors open"), []);
  assert.deepEqual(messages, []);
  await page.closeAll();
});

test("Tab reaches every control in order, each with a visible focus ring", async () => {
  const { page } = await open();
  const name = (e) => e.id || e.dataset.binding || e.dataset.bind || e.getAttribute("aria-label") || e.textContent.trim();
  const controls = await page.evaluate(
    (name) => [...document.querySelectorAll('button, input, select, textarea, a[href], [tabindex="0"]')].filter((e) => !e.disabled).map(eval(name)),
    name.toString(),
  );
  const reached = [];
  for (let i = 0; i < controls.length; ++i) {
    await page.keyboard.press("Tab");
    reached.push(
      await page.evaluate((name) => {
        const e = document.activeElement;
        const s = getComputedStyle(e);
        return { name: e === document.body ? "(body)" : eval(name)(e), ring: s.outlineStyle !== "none" && parseFloat(s.outlineWidth) >= 2 };
      }, name.toString()),
    );
  }
  assert.deepEqual(reached.map((r) => r.name), controls, "Tab's order is the page's order and reaches every control");
  for (const r of reached) assert.ok(r.ring, `${r.name} shows no focus ring`);
  // A button's accessible name starts with the text it shows.
  const names = await page.evaluate(() =>
    [...document.querySelectorAll("button[aria-label]")].map((b) => [b.innerText.trim(), b.getAttribute("aria-label")]),
  );
  for (const [shown, name] of names) assert.ok(name.startsWith(shown), `a button showing "${shown}" is named "${name}"`);
  await page.closeAll();
});

test("every door key on the page: by touch, by mouse, by Tab and Space or Enter; Space presses a focused button; a text field holds the keyboard", async () => {
  const { page, messages } = await open("?paused", { hasTouch: true });
  const d = driver(page);
  await d.step(40);
  // Each door key's button shows the key it is bound to.
  const caps = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll("#door-keys button[data-code]")].map((b) => [b.dataset.binding, b.querySelector("kbd").textContent])));
  assert.deepEqual(caps, { DoorL: "D", DoorR: "F", DoorC: "E", DoorCar: "G" });
  // Door-car mode by touch: the lamp follows.
  const mode = (await d.checkLamps()).panel[204];
  await page.tap('#door-keys button[data-binding="DoorCar"]');
  await d.step(2);
  assert.equal((await d.checkLamps()).panel[204], mode ? 0 : 1, "door-car mode switched by touch");
  // Release left by mouse.
  await page.click('#door-keys button[data-binding="DoorL"]');
  await d.step(2);
  assert.equal((await d.checkLamps()).panel[201], 1, "left released by mouse");
  await d.until("host doors open", (s) => s.hostDoors === "open");
  await d.until("host doors closed", (s) => s.hostDoors === "closed");
  // Close by Tab and Enter.
  await page.evaluate(() => document.querySelector("#power-up").focus());
  let tabs = 0;
  while ((await page.evaluate(() => document.activeElement.dataset.binding)) !== "DoorC" && tabs++ < 20) await page.keyboard.press("Tab");
  await page.keyboard.press("Enter");
  await d.step(2);
  assert.equal((await d.state()).doors.closing, true, "closing after Enter on the close button");
  assert.match((await d.words()).join(" | "), /Closing the left side/);
  assert.match(await page.textContent("#closing-left"), /^\d\.\d s left$/);
  // Space on a focused button presses it, and is no emergency brake.
  await page.focus("#power-up");
  const before = await d.state();
  await page.keyboard.press(" ");
  const after = await d.state();
  assert.equal(after.asked.power, before.asked.power + 1);
  assert.equal(after.asked.brake, before.asked.brake);
  // Interlock, in words.
  await page.evaluate(() => window.cab.host.setHandle("brake", 0));
  await d.step(2);
  assert.match((await d.words()).join(" | "), /Interlock: traction held at P0 \(notch P1\)/);
  // With a text field focused the driving keys are the field's, and the
  // header says so; Esc gives them back.
  await page.focus("#dwell");
  assert.match(await page.textContent("#keys-owner"), /typing in .*Esc gives the keys back/);
  await page.keyboard.press("ArrowUp");
  assert.equal((await d.state()).asked.power, after.asked.power, "ArrowUp in the field is the field's");
  await page.keyboard.press("Escape");
  assert.equal(await page.textContent("#keys-owner"), "");
  await page.keyboard.press("q");
  assert.equal((await d.state()).asked.power, after.asked.power + 1, "q works again on the desk");
  assert.deepEqual(messages, []);
  await page.closeAll();
});

test("re-opening is one click away: the legend binds a free key, reloads, and the desk shows a held re-open", async () => {
  const { page, messages } = await open();
  const row = await page.textContent('#legend-bindings tr[data-binding="ReOpen"]');
  assert.match(row, /names no key: re-open is off/);
  await page.click('#legend-bindings button[data-bind="ReOpen"]');
  await page.waitForFunction(() => window.cab.host.settings.ReOpen === "S");
  assert.match(await page.inputValue("#ini-plugin"), /^\[Key\][^[]*^ReOpen=S$/m);
  assert.match(await page.textContent("#reloaded"), /ReOpen=S set in doorctl.ini/);
  assert.equal(await page.textContent('#legend-bindings tr[data-binding="ReOpen"] kbd'), "S");
  // The default stays: the file the plugin writes names no ReOpen.
  assert.equal(await page.evaluate(() => window.cab.vocabulary.settings.find((k) => k.name === "ReOpen").default), "Z");

  const d = driver(page);
  await page.fill("#dwell", "2");
  await page.keyboard.press("Escape");
  await d.step(40);
  await d.press("d");
  await d.until("host doors open", (s) => s.hostDoors === "open");
  await d.until("host doors closed", (s) => s.hostDoors === "closed");
  // A re-open key held from before the close holds nothing, and the desk says so.
  await page.keyboard.down("s");
  await d.press("e");
  await d.step(60);
  const doors = (await d.state()).doors;
  assert.deepEqual([doors.side, doors.closing, doors.reopenHeld], ["left", true, false]);
  assert.match((await d.words()).join(" | "), /Closing the left side/);
  await page.keyboard.up("s");
  await d.step(2);
  assert.equal((await d.state()).doors.closing, true);
  await page.evaluate(() => window.cab.drawTimeline());
  await page.screenshot({ path: path.join(OUT, "cab-closing.png") });
  const closing = await page.textContent("#cab");
  // Hold the re-open key down: by the button, by pointer.
  const button = page.locator('#door-keys button[data-binding="ReOpen"]');
  const box = await button.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await d.step(30);
  const held = await d.state();
  assert.equal(held.doors.reopenHeld, true);
  assert.equal(await button.getAttribute("aria-pressed"), "true", "the held button says it is down");
  assert.match((await d.words()).join(" | "), /Re-open held/);
  assert.equal(await page.textContent("#closing-left"), "");
  await page.evaluate(() => window.cab.drawTimeline());
  await page.screenshot({ path: path.join(OUT, "cab-reopen-held.png") });
  assert.notEqual(await page.textContent("#cab"), closing, "the desk tells a held re-open from a closing");
  await page.mouse.up();
  await d.step(2);
  assert.equal((await d.state()).doors.closing, true, "closing again once the key is up");
  assert.equal(await button.getAttribute("aria-pressed"), "false");
  assert.deepEqual(messages, []);
  await page.closeAll();
});

test("sound: pause silences the loops and resumes them; a reload sounds no cue; the button says what a click does", async () => {
  const { page, messages } = await open();
  assert.equal(await page.textContent("#mute"), "Turn sound on (U)");
  assert.equal((await page.evaluate(() => window.cab.audio())).context, null, "no audio before a gesture");
  await page.click("#mute");
  assert.equal(await page.textContent("#mute"), "Mute (U)");
  await page.evaluate(() => window.cab.pause()); // paused already: still paused
  const d = driver(page);
  await page.click("#pause"); // run
  await page.click("#pause"); // pause again
  await d.step(40);
  await d.press("d");
  await d.step(10);
  let a = await page.evaluate(() => window.cab.audio());
  assert.ok(a.loops.length > 0, "the released hum is on");
  assert.equal(a.context, "suspended", "paused: nothing sounds");
  await page.click("#pause");
  await page.waitForFunction(() => window.cab.audio().context === "running");
  a = await page.evaluate(() => window.cab.audio());
  assert.ok(a.loops.length > 0, "the hum resumes");
  await page.click("#pause");
  await page.waitForFunction(() => window.cab.audio().context === "suspended");
  // A reload: the first frame's shut cue tells of no shut, and is not sounded.
  await page.click("#reload");
  await d.step(5);
  const sounds = await page.evaluate(() => window.cab.sounds());
  const log = await page.evaluate(() => window.cab.log());
  const shut = await page.evaluate(() => window.cab.vocabulary.sound.find((s) => s.alias === "shut").slot);
  assert.equal(log[0].sound[shut], 1, "the plugin's first frame does ask for the shut cue");
  assert.equal(sounds[shut]?.once ?? 0, 0, "the shut cue of the first frame after the reload was not sounded");
  assert.equal(await page.evaluate(() => window.cab.audio().loops.length), 0, "the reload stopped the hum");
  assert.deepEqual(messages, []);
  await page.closeAll();
});

test("the typical stop through the keyboard gives atshost's frames, and its saved scenario checks itself", async () => {
  const { page, messages } = await open();
  const d = driver(page);
  // The typical stop's settings, through the editor.
  await page.fill("#ini-plugin", "[DATA]\nclosetime=3000\n");
  await page.click("#reload");
  await page.waitForFunction(() => window.cab.host.settings?.closetime === 3000);
  // The reload takes the view back to the desk, clear of the header.
  const view = await page.evaluate(() => ({
    desk: document.querySelector("#cab").getBoundingClientRect().top,
    header: document.querySelector("header").getBoundingClientRect().bottom,
    focus: document.activeElement.id,
  }));
  assert.ok(view.desk >= view.header && view.desk < 200, `after the reload the desk is at ${view.desk} px, the header ends at ${view.header} px`);
  assert.equal(view.focus, "cab", "the keys are the desk's after a reload");

  await d.step(60);
  await d.press("ArrowUp", 8); // brake off, power 4
  await d.until("up to speed", (s) => s.speed >= 40);
  await d.press("ArrowDown", 4); // coast
  await d.until("at the braking point", (s) => s.position >= 1075);
  await d.press("ArrowDown", 3); // brake 3
  const stand = await d.until("at a stand", (s) => s.speed === 0);
  assert.equal(stand.station, "Brook");

  await d.step(60);
  await d.press("d"); // DoorL
  await d.step(60);
  let f = await d.checkLamps();
  assert.equal(f.panel[201], 1, "left side released");
  await d.step(90); // the host opens its doors a second after the release
  assert.equal((await d.state()).hostDoors, "open");
  assert.match((await d.words()).join(" | "), /Left side released.*Host doors open/);
  await d.press("ArrowUp", 7); // brake off, power 4, too early
  await d.step(40);
  const held = await d.state();
  assert.equal(held.asked.power, 4);
  assert.equal(held.given.power, 0, "the interlock holds traction");
  await d.checkLamps();
  await page.evaluate(() => window.cab.drawTimeline());
  await page.evaluate(() => scrollTo(0, 0));
  await page.screenshot({ path: path.join(OUT, "cab-release.png"), fullPage: true });

  await d.until("host doors closed", (s) => s.hostDoors === "closed");
  await d.step(60);
  await d.press("e"); // DoorC
  await d.step(250);
  f = await d.checkLamps();
  assert.equal(f.panel[20], 1, "doors shut");
  assert.equal(f.h[1], 4, "power passes again");
  await d.until("departed", (s) => s.speed >= 20);
  assert.equal((await d.state()).hostDoors, "closed", "the host opened its doors once at this stop");
  await d.checkLamps();
  for (const slot of ["20", "201", "203", "205", "207", "238"])
    assert.deepEqual([...d.seen.get(slot)].sort(), [false, true], `lamp ${slot} seen on and off`);

  // The live timeline with more than a minute behind it.
  const redraw = await timedRedraws(page);
  console.log(`timeline redraw with a full minute: ${redraw.text}`);
  assert.ok(redraw.median < redraw.budget, `the redraw takes ${redraw.text}`);

  const dir = fs.mkdtempSync(path.join(OUT, "drive-"));
  const scenario = await saved(page, "#save-scenario", path.join(dir, "cab-drive.scn"));
  const picture = await saved(page, "#save-picture", path.join(dir, "cab-page.svg"));
  const log = await page.evaluate(() => window.cab.log());
  assert.ok(log.length > 5000, `only ${log.length} frames`);

  // Every cue the plugin fired after its first frame was played, once each;
  // every loop it started or stopped (the released hum) was started or stopped.
  const sounds = await page.evaluate(() => window.cab.sounds());
  const asked = {};
  const looping = new Set();
  for (const f of log.slice(1)) {
    for (const [slot, v] of Object.entries(f.sound)) {
      asked[slot] ??= { once: 0, looped: 0, stopped: 0 };
      if (v === 1) asked[slot].once += 1;
      if (v === 0 && !looping.has(slot)) (asked[slot].looped += 1), looping.add(slot);
      if (v === -10000 && looping.delete(slot)) asked[slot].stopped += 1;
    }
  }
  for (const slot of Object.keys(asked)) if (asked[slot].once + asked[slot].looped + asked[slot].stopped === 0) delete asked[slot];
  assert.deepEqual(sounds, asked);
  for (const slot of ["95", "96", "150", "152", "154", "155", "156"]) assert.ok(sounds[slot]?.once > 0, `cue ${slot} played`);
  assert.ok(sounds["159"]?.looped > 0 && sounds["159"]?.stopped > 0, "the released hum came and went");

  // The saved scenario: `run` where nothing happens, `expect` for what the page saw.
  const lines = scenario.split("\n");
  const count = (re) => lines.filter((l) => re.test(l)).length;
  console.log(`saved scenario of the typical stop: ${Buffer.byteLength(scenario)} bytes, ${lines.length} lines (${count(/^run /)} run, ${count(/^frame /)} frame, ${count(/^expect /)} expect) for ${log.length} frames`);
  assert.ok(count(/^frame /) < log.length / 10, `${count(/^frame /)} frame lines for ${log.length} frames`);
  assert.ok(count(/^run /) > 0 && count(/^expect /) > 0);
  assert.match(scenario, /^setting DATA closetime 3000$/m);

  // It passes against the same plugin.
  const replay = atshostRun(plugin, dir, "cab-drive.scn", "--format", "csv");
  assert.equal(replay.status, 0, replay.stderr + replay.stdout.slice(-2000));
  // Without its expectations, which atshost draws in a lane of their own, it
  // draws the page's picture: the same frames at the same speeds.
  const plain = path.join(dir, "plain");
  fs.mkdirSync(plain);
  fs.writeFileSync(path.join(plain, "cab-drive.scn"), scenario.replace(/^expect .*\n/gm, ""));
  const drawn = atshostRun(plugin, plain, "cab-drive.scn", "--svg", "atshost.svg", "--format", "csv");
  assert.equal(drawn.status, 0, drawn.stderr);
  assert.equal(fs.readFileSync(path.join(plain, "atshost.svg"), "utf8"), picture, "the same picture");

  // Frame by frame: every handle and slot the page saw, checked by atshost.
  fs.writeFileSync(path.join(dir, "cab-check.scn"), scenario.replace(/^expect .*\n/gm, "") + expectationsFor(log));
  const check = atshostRun(plugin, dir, "cab-check.scn", "--format", "csv");
  const failures = check.stdout.split("\n").filter((l) => l.includes(": expected "));
  assert.deepEqual(failures.slice(0, 10), []);
  assert.equal(check.status, 0, check.stderr);
  assert.deepEqual(messages, []);
  await page.closeAll();
});

// "12.016": seconds with milliseconds, as atshost names a frame.
const seconds = (ms) => (ms / 1000).toFixed(3);

// The first change or call that two runs list differently, by its time.
function firstDifference(a, b) {
  const rows = (csv) => csv.split("\n").filter((l) => /^-?\d+,/.test(l));
  const [x, y] = [rows(a), rows(b)];
  for (let i = 0; i < Math.max(x.length, y.length); ++i) {
    if (x[i] !== y[i]) return Math.min(...[x[i], y[i]].filter(Boolean).map((r) => Number(r.split(",")[0])));
  }
  return null;
}

test("a drive saved with the default closing time fails, at its first difference, against a plugin built with another", async () => {
  const { page, messages } = await open();
  const d = driver(page);
  // No settings file at load: the plugin's own defaults, which the other
  // plugin was built with differently.
  assert.match(await page.inputValue("#ini-plugin"), /^closetime=5000$/m);
  await page.fill("#ini-plugin", "");
  await page.click("#reload");
  await page.fill("#dwell", "2");
  await page.keyboard.press("Escape");
  await d.step(60);
  await d.press("d");
  await d.until("host doors open", (s) => s.hostDoors === "open");
  await d.until("host doors closed", (s) => s.hostDoors === "closed");
  await d.step(30);
  await d.press("e");
  await d.step(450);
  assert.equal((await d.checkLamps()).panel[20], 1, "shut");
  const dir = fs.mkdtempSync(path.join(OUT, "other-"));
  const scenario = await saved(page, "#save-scenario", path.join(dir, "cab-drive.scn"));
  assert.doesNotMatch(scenario, /^setting /m);
  assert.match(scenario, /^# doorctl.ini did not exist when the plugin was loaded/m);

  const same = atshostRun(plugin, dir, "cab-drive.scn", "--format", "csv");
  assert.equal(same.status, 0, same.stdout.slice(-2000) + same.stderr);
  const other = atshostRun(otherPlugin, dir, "cab-drive.scn", "--format", "csv");
  assert.equal(other.status, 1, other.stdout.slice(-2000) + other.stderr);
  const failures = (other.stdout + other.stderr).split("\n").filter((l) => l.includes(": expected "));
  const first = firstDifference(same.stdout, other.stdout);
  assert.ok(first !== null, "the two plugins' runs differ");
  console.log(`saved drive against the same plugin: exit ${same.status}; against the plugin built with another closing time: exit ${other.status}, ${failures.length} failed expectations, the first: ${failures[0]}`);
  assert.match(failures[0], new RegExp(`^cab-drive\\.scn:\\d+: expected .* at ${seconds(first).replace(".", "\\.")}s`), `the first failure names the first difference, at ${seconds(first)} s`);
  assert.deepEqual(messages, []);
  await page.closeAll();
});

test("a bad settings text shows the lint's messages, as atshost lint gives them", async () => {
  const { page, messages } = await open();
  const text = "[DATA]\nclosetime=3s\nDoorNum=4\n[Key]\nDoorL=d\nDoorX=E\n";
  await page.fill("#ini-plugin", text);
  await page.waitForSelector("#lint-plugin li.error");
  const shown = await page.evaluate(() => [...document.querySelectorAll("#lint-plugin li")].map((li) => li.textContent));
  const file = path.join(fs.mkdtempSync(path.join(OUT, "lint-")), "doorctl.ini");
  fs.writeFileSync(file, text);
  const lint = spawnSync(atshost, ["lint", file], { encoding: "utf8" });
  assert.equal(lint.status, 1, lint.stderr);
  const expected = lint.stdout
    .split("\n")
    .map((l) => l.slice(file.length))
    .filter((l) => /^:\d+: /.test(l))
    .map((l) => l.replace(/^:(\d+): /, "line $1: "));
  assert.ok(expected.length >= 2, lint.stdout);
  assert.deepEqual(shown, expected);
  await page.locator("#settings").screenshot({ path: path.join(OUT, "cab-settings-lint.png") });
  assert.deepEqual(messages, []);
  await page.closeAll();
});

// A paste of 10,000 lines, a tenth of them unknown keys: the browser's own
// insertion took minutes; the page's takes under a second here (a plain
// textarea's real paste of it: 0.7 s), so the bounds leave a loaded 2-core
// machine four times and more.
test("10,000 lines pasted or typed in at once: the lint shows within seconds, the page never held", async () => {
  const { page, messages } = await open();
  const lines = Array.from({ length: 10000 }, (_, i) => (i % 10 === 0 ? `bogus${i}=1` : `; line ${i}`));
  const text = lines.join("\n");
  await page.evaluate(() => {
    window.longest = 0;
    new PerformanceObserver((l) => l.getEntries().forEach((e) => (window.longest = Math.max(window.longest, e.duration)))).observe({ type: "longtask" });
  });
  const expected = await page.evaluate((t) => window.cab.host.lint(new TextEncoder().encode(t)).length, text);
  assert.ok(expected >= 1000, `${expected} findings`);
  const shown = (n) => page.waitForFunction((n) => document.querySelectorAll("#lint-plugin li").length === n, n, { timeout: 6000 });
  const cases = [
    // Playwright's fill inserts the text as typed input, as an IME or a
    // dictation does.
    ["typed in at once", () => page.fill("#ini-plugin", text, { timeout: 6000 }), `${text}`],
    // A paste the page made, with CRLF lines, over the whole text: only the
    // page's handler can put it in.
    [
      "pasted, CRLF, over a selection",
      () =>
        page.evaluate((t) => {
          const a = document.querySelector("#ini-plugin");
          a.focus();
          a.setSelectionRange(0, a.value.length);
          const d = new DataTransfer();
          d.setData("text/plain", t);
          a.dispatchEvent(new ClipboardEvent("paste", { clipboardData: d, bubbles: true, cancelable: true }));
        }, text.replaceAll("\n", "\r\n")),
      text,
    ],
  ];
  for (const [how, put, value] of cases) {
    // From a short text, so that the long one's lint is seen anew.
    await page.fill("#ini-plugin", "[DATA]\n");
    await page.waitForSelector("#lint-plugin li.clean");
    await page.evaluate(() => (window.longest = 0));
    const before = Date.now();
    await put();
    await shown(await page.evaluate((v) => window.cab.host.lint(new TextEncoder().encode(v)).length, value));
    const took = Date.now() - before;
    const longest = await page.evaluate(() => window.longest);
    console.log(`10,000 lines ${how}: the lint shown after ${took} ms, the longest task ${Math.round(longest)} ms`);
    assert.equal(await page.inputValue("#ini-plugin"), value, how);
    assert.ok(took < 6000, `${how}: ${took} ms`);
    assert.ok(longest < 3000, `${how}: the page held for ${longest} ms`);
  }
  assert.deepEqual(messages, []);
  await page.closeAll();
});

test("a binding's text from the settings file is shown as text, never as markup", async () => {
  const { page, messages } = await open();
  const value = '<img id="injected" src="x">';
  await page.fill("#ini-plugin", `[Key]\nReOpen=${value}\n`);
  await page.click("#reload");
  await page.waitForFunction((v) => window.cab.host.settings?.ReOpen === v, value);
  assert.equal(await page.locator("#injected").count(), 0);
  const row = await page.textContent('#legend-bindings tr[data-binding="ReOpen"]');
  assert.ok(row.includes(`ReOpen = ${value}`), row);
  assert.deepEqual(messages, []);
  await page.closeAll();
});

test("the editor's ./ATS.ini is read at load, and the plugin writes its own file from it", async () => {
  const { page, messages } = await open();
  await page.fill("#ini-plugin", "");
  await page.fill("#ini-ats", "[Key]\nDoorL=A1\n[DATA]\nDoorNum=2\n");
  await page.click("#reload");
  await page.waitForFunction(() => window.cab.host.settings?.DoorL === "A1");
  // The file the plugin wrote beside itself, shown in the editor.
  const written = await page.inputValue("#ini-plugin");
  assert.match(written, /^DoorL=A1$/m);
  assert.match(written, /^DoorNum=2$/m);
  assert.doesNotMatch(written, /ReOpen|doorlock/);
  assert.equal(await page.textContent('#legend-bindings tr[data-binding="DoorL"] kbd'), "1");
  assert.equal(await page.textContent('#door-keys button[data-binding="DoorL"] kbd'), "1");
  // A1 is the digit 1: it releases the left side; D no longer does.
  const d = driver(page);
  await d.step(30);
  await d.press("d");
  await d.step(2);
  assert.equal((await d.checkLamps()).panel[201], 0);
  await d.press("1");
  await d.step(2);
  assert.equal((await d.checkLamps()).panel[201], 1);
  // The handles by mouse: the host passes them on at once, the next frame
  // hands them back (brake and reverser pass through the plugin).
  await page.click("#brake-up");
  await page.click("#rev-r");
  await d.step(1);
  const f = await page.evaluate(() => window.cab.lastFrame());
  assert.deepEqual([f.h[0], f.h[2]], [5, -1]);
  assert.deepEqual(messages, []);
  await page.closeAll();
});

test("a minute of driving in real time holds the frame rate", async () => {
  const { page, messages } = await open("");
  await page.evaluate(() => {
    window.rafs = 0;
    const count = () => {
      window.rafs += 1;
      requestAnimationFrame(count);
    };
    requestAnimationFrame(count);
  });
  const start = await page.evaluate(() => ({ t: window.cab.state().t, at: performance.now() }));
  // Away from Aston, and back to a stand with the doors released.
  await page.keyboard.press("ArrowUp", { delay: 0 });
  for (let i = 0; i < 7; ++i) await page.keyboard.press("ArrowUp");
  await page.waitForTimeout(15000);
  for (let i = 0; i < 10; ++i) await page.keyboard.press("ArrowDown");
  await page.waitForFunction(() => window.cab.state().speed === 0, null, { timeout: 40000 });
  await page.keyboard.press("d");
  const left = 60000 - (await page.evaluate((s) => performance.now() - s.at, start));
  if (left > 0) await page.waitForTimeout(left);
  const end = await page.evaluate(() => ({ t: window.cab.state().t, at: performance.now(), rafs: window.rafs, redraws: window.cab.redraws() }));
  const seconds = (end.at - start.at) / 1000;
  const fps = end.rafs / seconds;
  const simulated = (end.t - start.t) / 1000;
  const redraws = end.redraws.sort((a, b) => a - b);
  console.log(`a minute of driving: ${fps.toFixed(1)} frames a second on screen over ${seconds.toFixed(1)} s; the plugin's clock ran ${simulated.toFixed(1)} s; live timeline redraws: median ${redraws[redraws.length >> 1].toFixed(2)} ms, worst ${redraws.at(-1).toFixed(2)} ms (${redraws.length})`);
  assert.ok(simulated >= seconds * 0.95, `the drive ran ${simulated} s in ${seconds} s`);
  assert.ok(fps >= 50, `${fps} frames a second`);
  assert.deepEqual(messages, []);
  await page.closeAll();
});

test("the panel, the sounds and the log follow the slots the settings file moves", async () => {
  const { page, messages } = await open();
  await page.fill("#ini-plugin", "[Panel]\nDoorsShut=100\nLeftReleased=102\nMoving=-1\n[Sound]\nRelease=120\n");
  await page.click("#reload");
  await page.waitForFunction(() => window.cab.host.slot?.["left-released"] === 102);
  const lamp = (alias) =>
    page.evaluate((a) => {
      const l = document.querySelector(`#lamps .lamp[data-alias="${a}"]`);
      return { slot: l.dataset.slot, number: l.querySelector(".number").textContent, state: l.querySelector(".state").textContent };
    }, alias);
  assert.deepEqual(await lamp("left-released"), { slot: "102", number: "102", state: "off" });
  assert.deepEqual(await lamp("moving"), { slot: "-1", number: "–", state: "not written" });
  assert.equal((await lamp("left-indicator")).slot, "203");
  const d = driver(page);
  await d.step(30);
  await d.press("d");
  await d.step(2);
  // The lamps on screen are the log's slots (checkLamps holds them to it).
  const f = await d.checkLamps();
  assert.equal(f.panel[102], 1);
  assert.equal(f.panel[100], 0);
  assert.equal(f.panel[201], undefined);
  assert.equal(f.panel[238], undefined);
  assert.ok("120" in f.sound && !("155" in f.sound), JSON.stringify(f.sound));
  const released = await page.evaluate(() => window.cab.host.audio.asked.get(120));
  assert.ok(released?.once > 0, "the release cue at its moved slot was played");
  assert.deepEqual(messages, []);
  await page.closeAll();
});

test("the desk says what the core holds, with each panel meaning switched off in turn", async () => {
  const { page } = await open();
  const keys = await page.evaluate(() => window.cab.vocabulary.panel.map((s) => s.key));
  await page.closeAll();
  for (const key of [null, ...keys]) {
    const row = await driveWithout(browser, URL_OF_PAGE, key);
    console.log(`meaning off: ${[row.key, ...cells(row), `host doors opened by themselves: ${row.hostOpened}`].join(" | ")}`);
    assert.deepEqual(row.errors, []);
    for (const [phase, words] of PHASES) {
      const s = row[phase];
      const said = phase.startsWith("at ") || phase.startsWith("rolling") ? s.motion : s.doors;
      assert.match(said, words, `${row.key}=-1, ${phase}`);
    }
    // The countdown only while closing, from the closing time down.
    for (const [phase] of PHASES) {
      if (phase === "closing") {
        const left = Number(/^(\d\.\d) s left$/.exec(row[phase].left)?.[1]);
        assert.ok(left > 2 && left <= 3, `${row.key}=-1: ${row[phase].left} at the start of a 3 s closing`);
      } else {
        assert.equal(row[phase].left, "", `${row.key}=-1, ${phase}: no countdown`);
      }
    }
    assert.ok(row.hostOpened, `${row.key}=-1: the host's doors opened by themselves at the platform`);
    assert.ok(row["rolling at 3 km/h"].speed > 0, "still rolling");
  }
});

// Settings files no editor would write, as bytes: the page's lint must be
// atshost lint's on the same file.
const HOSTILE = [
  ["NUL inside", Buffer.from("[DATA]\nDoorNum=2\n\0\nclosetime=1234\nclosetme=9\n", "latin1")],
  ["NUL in a value", Buffer.from("[DATA]\nclosetime=12\0 34\n", "latin1")],
  ["UTF-16 LE with a mark", Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from("[DATA]\r\nclosetime=abc\r\nDoorNum=2\r\n", "utf16le")])],
  ["UTF-16 LE without a mark", Buffer.from("[DATA]\r\nclosetime=abc\r\nclosetme=1\r\n", "utf16le")],
  ["UTF-16 BE with a mark", Buffer.concat([Buffer.from([0xfe, 0xff]), Buffer.from("[DATA]\r\nclosetime=abc\r\n", "utf16le").swap16()])],
  ["lone CR", Buffer.from("[DATA]\rclosetime=abc\rDoorNum=2\r[Key]\rDoorX=E\r", "latin1")],
  ["a 1 MB line", Buffer.from(`[DATA]\nclosetime=${"9".repeat(1 << 20)}\nclosetme=3\n`, "latin1")],
];

// atshost lint's findings on a file, as the page words them.
function atshostLint(file) {
  const lint = spawnSync(atshost, ["lint", file], { encoding: "utf8", maxBuffer: 1 << 26 });
  assert.ok(lint.status === 0 || lint.status === 1, lint.stderr);
  return lint.stdout
    .split("\n")
    .filter((l) => l.startsWith(file + ":") && !/: \d+ errors?, /.test(l))
    .map((l) => l.slice(file.length).replace(/^:(\d+): /, "line $1: ").replace(/^: /, ""));
}

test("the page's lint reads a file's bytes as atshost lint does: NULs, UTF-16, lone CRs, a 1 MB line", async () => {
  const { page, messages } = await open();
  const dir = fs.mkdtempSync(path.join(OUT, "hostile-"));
  for (const [what, bytes] of HOSTILE) {
    const file = path.join(dir, "doorctl.ini");
    fs.writeFileSync(file, bytes);
    const expected = atshostLint(file);
    await page.setInputFiles("#open-plugin", { name: "doorctl.ini", mimeType: "text/plain", buffer: bytes });
    await page.waitForFunction((n) => document.querySelector("#bytes-plugin").textContent.includes(`${n} bytes`), bytes.length);
    const shown = await page.evaluate(() => [...document.querySelectorAll("#lint-plugin li")].map((li) => li.textContent));
    // What a C string of the text reached, as the page read it before: up to the first NUL.
    const nul = bytes.indexOf(0);
    const cut = await page.evaluate((b64) => window.cab.host.lint(Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))).length, (nul < 0 ? bytes : bytes.subarray(0, nul)).toString("base64"));
    const count = (list) => ["error", "warning", "note"].map((k) => list.filter((l) => l.includes(`${k}: `)).length).join("/");
    console.log(`hostile file, ${what} (${bytes.length} bytes): atshost lint ${count(expected)} (errors/warnings/notes), the page ${count(shown)}; up to the first NUL alone ${cut} findings`);
    assert.deepEqual(shown, expected.length ? expected : ["lint: clean"], what);
    // The plugin loads those bytes, not the text shown.
    await page.click("#reload");
    await page.waitForFunction(() => window.cab.host.M && window.cab.host.settings);
    // Bytes cross as base64: an array of a million numbers costs seconds.
    const loaded = await page.evaluate(() => {
      const b = window.cab.host.M.FS.readFile("/plugin/doorctl.ini");
      let text = "";
      for (let i = 0; i < b.length; i += 0x8000) text += String.fromCharCode(...b.subarray(i, i + 0x8000));
      return btoa(text);
    });
    assert.ok(Buffer.from(loaded, "base64").equals(bytes), `${what}: the plugin found the file's own bytes`);
  }
  // Typed text is UTF-8, a NUL in it included.
  await page.fill("#ini-plugin", "[DATA]\nDoorNum=2\n\0\nclosetme=9\n");
  await page.waitForFunction(() => document.querySelector("#lint-plugin li.warning"));
  const typed = path.join(dir, "typed.ini");
  fs.writeFileSync(typed, "[DATA]\nDoorNum=2\n\0\nclosetme=9\n");
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll("#lint-plugin li")].map((li) => li.textContent)), atshostLint(typed));
  assert.deepEqual(messages, []);
  await page.closeAll();
});

test("a stop ends a one-shot cue at once: the re-open key cuts the closing chime short", async () => {
  const { page, messages } = await open();
  await page.fill("#ini-plugin", "[Key]\nReOpen=S\n");
  await page.click("#reload"); // the click makes the audio
  const d = driver(page);
  await page.fill("#dwell", "1");
  await page.keyboard.press("Escape");
  await d.step(40);
  await d.press("d");
  await d.until("host doors open", (s) => s.hostDoors === "open");
  await d.until("host doors closed", (s) => s.hostDoors === "closed");
  const close = await page.evaluate(() => window.cab.host.slots.sound.find((s) => s.alias === "close-left").slot);
  await d.press("e");
  await d.step(2);
  let a = await page.evaluate(() => window.cab.audio());
  assert.ok(a.playing.includes(close), `the closing chime sounds: ${JSON.stringify(a)}`);
  // The frames run faster than the chime (paused, the audio's clock stands
  // still): it is still sounding when the re-open's stop comes.
  await page.keyboard.down("s");
  await d.step(2);
  a = await page.evaluate(() => window.cab.audio());
  assert.ok(!a.playing.includes(close), `the chime was stopped: ${JSON.stringify(a)}`);
  assert.equal(a.cut[close], 1);
  const log = await page.evaluate(() => window.cab.log());
  assert.ok(log.some((f) => f.sound[close] === -10000), "the plugin asked for the stop");
  await page.keyboard.up("s");
  assert.deepEqual(messages, []);
  await page.closeAll();
});

test("a long drive at the fastest step: the history is the last minutes, memory stays flat, the saved drive replays from the load", async () => {
  const { page, messages } = await open();
  assert.equal((await page.evaluate(() => window.cab.history())).keep, 600000, "the page keeps ten minutes");
  // A history of one minute, driven for twelve: what an hour does to ten
  // minutes, in a fifth of the frames.
  await page.evaluate(() => window.cab.setHistory(60000));
  await page.evaluate(() => window.cab.reload());
  await page.evaluate(() => {
    const cab = window.cab.host;
    // One minute: a stop with the doors worked, then a run the other way and
    // back to a stand.
    window.driveMinute = () => {
      const start = cab.t;
      const key = (name) => cab.keyCode(cab.settings[name]);
      const until = (pred, limit) => {
        for (let n = 0; n < limit && !pred(); ++n) cab.step(1);
      };
      cab.pluginKey(key("DoorL"), true);
      cab.pluginKey(key("DoorL"), false);
      cab.step(20000 / 16);
      cab.pluginKey(key("DoorC"), true);
      cab.pluginKey(key("DoorC"), false);
      until(() => cab.doors().shut, 1000);
      cab.setHandle("reverser", cab.train.position > 700 ? -1 : 1);
      cab.setHandle("brake", 0);
      cab.setHandle("power", 4);
      cab.step(8000 / 16);
      cab.setHandle("power", 0);
      cab.setHandle("brake", 8);
      until(() => cab.train.speed === 0, 4000);
      cab.step(Math.max(0, (start + 60000 - cab.t) / 16));
    };
  });
  const started = Date.now();
  const seen = {};
  let minutes = 0;
  const marks = [1, 2, 12];
  for (const at of marks) {
    for (; minutes < at; ++minutes) await page.evaluate(() => window.driveMinute());
    seen[at] = await page.evaluate(() => ({ ...window.cab.memory(), history: window.cab.history(), frames: window.cab.host.M._cab_frame_count() }));
  }
  const took = Date.now() - started;
  const mib = (b) => (b / 1048576).toFixed(2);
  const last = seen[12];
  console.log(`12 minutes of driving, one kept, in ${took} ms: heap in use ${marks.map((m) => `${mib(seen[m].heap)} MiB at ${m} min`).join(", ")}; WebAssembly memory ${mib(last.wasm)} MiB; ${last.frames} frames kept, ${last.history.dropped} dropped`);
  assert.equal(last.history.keep, 60000);
  assert.ok(last.frames <= (60000 / 16) * 1.125 + 1, `${last.frames} frames kept`);
  // The kept minute is a few KB that vary with what it holds (a ramp's
  // speeds, the changes), not a frame each: 32 KiB of slack beside the tenth.
  assert.ok(last.heap < seen[2].heap * 1.1 + 32768, `the heap grew from ${seen[2].heap} to ${last.heap} bytes`);
  assert.equal(last.wasm, seen[2].wasm, "the WebAssembly memory grew");
  await page.evaluate(() => window.cab.drawTimeline());
  assert.match(await page.textContent("#history"), /keeps the last 1 min of a drive, from t = /);
  // The live timeline with the history full.
  // Reported: the typical stop's test holds the redraw to its budget.
  console.log(`timeline redraw with the history full: ${(await timedRedraws(page)).text}`);
  // The saved drive starts at the load: the dropped part replays unchecked,
  // the kept part is checked frame by frame.
  const dir = fs.mkdtempSync(path.join(OUT, "hour-"));
  const scenario = await page.evaluate(() => window.cab.scenario());
  fs.writeFileSync(path.join(dir, "cab-drive.scn"), scenario);
  assert.match(scenario, /^# The page keeps the last 1 min of a drive: up to \d+/m);
  const replay = atshostRun(plugin, dir, "cab-drive.scn", "--format", "csv");
  assert.equal(replay.status, 0, replay.stderr + replay.stdout.slice(-2000));
  const checks = scenario.split("\n").filter((l) => l.startsWith("expect ")).length;
  console.log(`saved drive of the 12 minutes: ${Buffer.byteLength(scenario)} bytes, ${checks} expect lines; atshost run: exit ${replay.status}`);
  assert.ok(checks > 20, `${checks} expect lines`);
  assert.deepEqual(messages, []);
  await page.closeAll();
});

// Where a screen shows text too small, a word broken inside, a target too
// small, or the header over the control that has the focus.
async function readability(page) {
  return page.evaluate(() => {
    const out = {};
    // The timeline: its smallest text, as drawn at the size shown.
    const img = document.querySelector("#timeline-picture");
    const svg = decodeURIComponent(img.src.slice(img.src.indexOf(",") + 1));
    const sizes = [...svg.matchAll(/font-size="([0-9.]+)"/g)].map((m) => +m[1]);
    out.timeline = (Math.min(...sizes) * img.getBoundingClientRect().width) / img.naturalWidth;
    out.timelineMax = (Math.max(...sizes) * img.getBoundingClientRect().width) / img.naturalWidth;
    // The line's labels, likewise.
    const track = document.querySelector("#track svg");
    const scale = track.getBoundingClientRect().width / track.viewBox.baseVal.width;
    out.line = Math.min(...[...track.querySelectorAll("text")].map((t) => +t.getAttribute("font-size") * scale));
    // Words split over two lines, in every text of the page but the editors'.
    out.broken = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      if (n.parentElement.closest("textarea, script, style, svg, [hidden]")) continue;
      for (const m of n.textContent.matchAll(/\S+/g)) {
        const r = document.createRange();
        r.setStart(n, m.index);
        r.setEnd(n, m.index + m[0].length);
        const lines = new Set([...r.getClientRects()].filter((b) => b.width > 0).map((b) => Math.round(b.top)));
        if (lines.size > 1) out.broken.push(m[0]);
      }
    }
    // Targets smaller than 24 by 24.
    out.small = [...document.querySelectorAll("button, input, select, textarea, a[href], summary")]
      .filter((e) => e.offsetParent !== null)
      .map((e) => [e.id || e.dataset.binding || e.getAttribute("aria-label") || e.textContent.trim(), e.getBoundingClientRect()])
      .filter(([, b]) => b.width < 24 || b.height < 24)
      .map(([n, b]) => `${n} ${b.width.toFixed(0)}x${b.height.toFixed(0)}`);
    return out;
  });
}

// The focused control and the header's box, overlapping or not.
const focusUnderHeader = (page) =>
  page.evaluate(() => {
    if (document.querySelector("header").contains(document.activeElement)) return null;
    const e = document.activeElement.getBoundingClientRect();
    const h = document.querySelector("header").getBoundingClientRect();
    const over = e.top < h.bottom && e.bottom > h.top && e.left < h.right && e.right > h.left;
    const el = document.activeElement;
    return over ? `${el.id || el.dataset.binding || el.getAttribute("aria-label")} at ${e.top.toFixed(0)}..${e.bottom.toFixed(0)} under a header to ${h.bottom.toFixed(0)}` : null;
  });

test("readable on every screen: timeline and line text at 11 px or more, no word broken inside, targets 24 px or more, the header never over the focus", async () => {
  for (const [width, height] of SIZES) {
    const { page, messages } = await open("?paused", { viewport: { width, height } });
    await standReleased(page);
    const r = await readability(page);
    console.log(`text at ${width} px: the timeline's ${r.timeline.toFixed(1)} to ${r.timelineMax.toFixed(1)} px, the line's labels ${r.line.toFixed(1)} px; words broken inside: ${r.broken.length}; targets under 24 px: ${r.small.length}`);
    if (width <= 1000) assert.ok(r.timeline >= 11, `${width} px: the timeline's text is ${r.timeline} px`);
    assert.ok(r.line >= 11, `${width} px: the line's labels are ${r.line} px`);
    assert.deepEqual(r.broken, [], `${width} px: words broken inside`);
    assert.deepEqual(r.small, [], `${width} px: targets under 24x24`);
    // Tab through the page, then back from ATS.ini: the focus is never under the header.
    const under = [];
    await page.evaluate(() => scrollTo(0, 0));
    const stops = await page.evaluate(() => document.querySelectorAll('button:not(:disabled), input, select, textarea, [tabindex="0"]').length);
    for (let i = 0; i < stops; ++i) {
      await page.keyboard.press("Tab");
      const u = await focusUnderHeader(page);
      if (u) under.push(u);
    }
    await page.focus("#ini-ats");
    for (let i = 0; i < 12; ++i) {
      await page.keyboard.press("Shift+Tab");
      const u = await focusUnderHeader(page);
      if (u) under.push(u);
    }
    assert.deepEqual(under, [], `${width}x${height}`);
    await page.locator("#timeline").screenshot({ path: path.join(OUT, `cab-timeline-${width}.png`) });
    assert.deepEqual(messages, []);
    await page.closeAll();
  }
});

// Every text a person reads on the page, with where it is: the text nodes
// and the labels, outside what the page writes as it stands (key caps, file
// names, the settings texts: <kbd>, translate="no", the editors).
function textsOnPage(page) {
  return page.evaluate(() => {
    const out = [];
    const skip = (el) => !!el.closest("kbd, script, style, textarea, [translate=no]");
    const walker = document.createTreeWalker(document.documentElement, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      if (n.nodeType === Node.TEXT_NODE) {
        if (!skip(n.parentElement) && n.data.trim()) out.push([n.parentElement.id || n.parentElement.tagName, n.data.trim()]);
      } else if (!skip(n)) {
        for (const a of ["aria-label", "title", "alt"]) if (n.getAttribute(a)) out.push([`${n.id || n.tagName}@${a}`, n.getAttribute(a)]);
      }
    }
    return out;
  });
}

// The page at its fullest for words: a side released with the host's doors
// open, a binding that names no key (the offer to bind one), findings in the
// editor, a file opened with a mark, a field holding the keyboard.
const WORDY_INI = "[DATA]\nclosetme=9\nDoorNum=abc\n[Key]\nReOpen=\n";
async function wordyPage(page) {
  await page.fill("#ini-plugin", WORDY_INI);
  await page.click("#reload");
  await page.setInputFiles("#open-ats", { name: "ATS.ini", mimeType: "text/plain", buffer: Buffer.from("\ufeff[DATA]\nDIR=1\n", "utf8") });
  const d = await standReleased(page);
  await d.until("host doors open", (s) => s.hostDoors === "open");
  await page.keyboard.press("Q");
  await d.step(2);
  await page.focus("#dwell");
  return d;
}

test("the page speaks the browser's language: Japanese from the catalogue, nothing bypasses it, the switch redraws in place", async () => {
  const started = performance.now();
  // The pseudo-translation marks every text from the catalogue: English left
  // outside the marks bypassed it.
  {
    const { page, messages } = await open("?paused", { locale: "qps-ploc" });
    assert.equal(await page.evaluate(() => window.cab.language()), "qps");
    await wordyPage(page);
    const bare = (await textsOnPage(page))
      .map(([where, text]) => {
        let t = text;
        for (let last = ""; last !== t; ) [last, t] = [t, t.replace(/⟦[^⟦⟧]*⟧/g, "")];
        return [where, t];
      })
      .filter(([, rest]) => /[A-Za-z]{2}/.test(rest));
    assert.deepEqual(bare, [], "texts outside the catalogue");
    assert.deepEqual(messages, []);
    await page.closeAll();
  }

  const { page, messages } = await open("?paused", { locale: "ja-JP", viewport: { width: 1280, height: 900 } });
  assert.equal(await page.evaluate(() => [window.cab.language(), document.documentElement.lang].join()), "ja,ja");
  const d = await wordyPage(page);
  // Every text the page asked for has its Japanese, and no English sentence
  // (two words in a row) is left.
  assert.deepEqual(await page.evaluate(() => window.cab.untranslated()), []);
  const english = (await textsOnPage(page)).filter(([, t]) => /[a-z]{2,} [a-z]{2,}/i.test(t.replace(/doorctl\.ini|ATS\.ini|atshost run( --svg)?|door-car/g, "")));
  assert.deepEqual(english, [], "English left on the Japanese page");
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll("#state-words li")].map((li) => li.textContent)), [
    "左側解放",
    "インターロック: 力行を P0 に保持 (ノッチ P1)",
    "ホストのドア開",
    "停車中",
  ]);
  // The lint's findings in the words atshost lint gives in Japanese.
  const dir = fs.mkdtempSync(path.join(OUT, "japanese-"));
  const file = path.join(dir, "doorctl.ini");
  fs.writeFileSync(file, WORDY_INI);
  const lint = spawnSync(atshost, ["lint", file], { encoding: "utf8", env: { ...process.env, LC_ALL: "ja_JP.UTF-8", LANGUAGE: "ja" } });
  const findings = lint.stdout.split("\n").filter((l) => l.startsWith(`${file}:`) && !/: エラー \d+ 件、/.test(l));
  assert.ok(findings.length >= 3, lint.stdout);
  assert.deepEqual(
    await page.evaluate(() => [...document.querySelectorAll("#lint-plugin li")].map((li) => li.textContent)),
    findings.map((l) => l.slice(file.length).replace(/^:(\d+): /, "$1 行目: ").replace(/^: /, "")),
  );
  await page.screenshot({ path: path.join(OUT, "cab-ja-1280x900.png") });
  await page.locator("#settings").screenshot({ path: path.join(OUT, "cab-ja-settings-1280x900.png") });
  assert.deepEqual(await axe(page, "in Japanese, mid-stop"), []);

  // The switch: keyboard-reachable, named in both languages, and it redraws
  // every word in place: the drive goes on from where it was.
  const group = page.locator("#language");
  assert.equal(await group.getAttribute("aria-label"), "Language / 言語");
  const before = await d.state();
  const frames = await page.evaluate(() => window.cab.log().length);
  await page.focus('#language button[data-language="en"]');
  await page.keyboard.press("Enter");
  assert.equal(await page.evaluate(() => [window.cab.language(), document.documentElement.lang].join()), "en,en");
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll("#state-words li")].map((li) => li.textContent)), [
    "Left side released",
    "Interlock: traction held at P0 (notch P1)",
    "Host doors open",
    "Standing",
  ]);
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll("#lint-plugin li")].map((li) => li.textContent)), atshostLint(file));
  assert.equal(await page.textContent("#host-doors-button"), "Close platform doors (M)");
  assert.equal(await page.getAttribute('#language button[data-language="en"]', "aria-pressed"), "true");
  const after = await d.state();
  assert.deepEqual({ ...after, t: before.t }, before, "the drive is as it was");
  assert.equal(await page.evaluate(() => window.cab.log().length), frames, "no reload: the record goes on");
  await d.step(10);
  assert.equal((await d.state()).t, before.t + 160);
  await page.keyboard.press("Tab");
  await page.keyboard.press("Enter");
  assert.equal(await page.evaluate(() => window.cab.language()), "ja");
  assert.equal(await page.textContent("#host-doors-button"), "ホームのドアを閉める (M)");
  assert.deepEqual(await page.evaluate(() => window.cab.untranslated()), []);
  assert.deepEqual(messages, []);
  await page.closeAll();

  // A phone, in Japanese.
  const phone = await open("?paused", { locale: "ja-JP", viewport: { width: 360, height: 740 } });
  await standReleased(phone.page);
  await phone.page.screenshot({ path: path.join(OUT, "cab-ja-360x740.png") });
  assert.deepEqual(phone.messages, []);
  await phone.page.closeAll();
  console.log(`Japanese and the pseudo-translation: ${((performance.now() - started) / 1000).toFixed(1)} s`);
});
