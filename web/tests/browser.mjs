// Debian's Chromium for the tests, driven over the DevTools protocol on a pipe
// (cdp.mjs): nothing to install but the browser, nothing fetched at test time.
// A fresh profile each time, nothing that reaches out to the network, and the
// sandbox off only where Chromium refuses it (as root). The pages offer what
// the tests use, in the shapes they call it.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { Connection } from "./cdp.mjs";
import { keyEvent } from "./keys.mjs";

const VIEWPORT = { width: 1400, height: 1000 };
const WAIT_TIMEOUT_MS = 30000; // a page that is not there by then never will be
const POLL_MS = 15;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function chromiumPath() {
  if (process.env.CAB_CHROMIUM) return process.env.CAB_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error("no chromium on PATH (Debian package chromium), nor in CAB_CHROMIUM");
}

export async function launch() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "cab-chromium-"));
  const profile = path.join(root, "profile");
  const downloads = path.join(root, "downloads");
  fs.mkdirSync(downloads);
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    // Pictures of the page alone, with no scrollbar strip; a test makes no sound.
    "--hide-scrollbars",
    "--mute-audio",
    `--user-data-dir=${profile}`,
    "--remote-debugging-pipe",
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  args.push("about:blank");
  const child = spawn(chromiumPath(), args, { stdio: ["ignore", "pipe", "pipe", "pipe", "pipe"] });
  // Chromium's own chatter, kept to explain a browser that died.
  let chatter = "";
  const keep = (chunk) => (chatter = (chatter + chunk).slice(-8000));
  child.stdout.on("data", keep);
  child.stderr.on("data", keep);
  const exited = new Promise((resolve) => {
    child.on("exit", (code, signal) => resolve({ code, signal }));
    child.on("error", (e) => resolve({ code: e.message })); // it never started
  });
  const killOnExit = () => child.kill("SIGKILL");
  process.on("exit", killOnExit);

  const conn = new Connection(child.stdio[3], child.stdio[4]);
  exited.then(({ code, signal }) => conn.close(`the browser exited (${signal ?? code}): ${chatter.slice(-2000)}`));
  const browser = new Browser(conn, downloads);
  try {
    await conn.send("Browser.setDownloadBehavior", { behavior: "allowAndName", downloadPath: downloads, eventsEnabled: true });
  } catch (e) {
    child.kill("SIGKILL");
    fs.rmSync(root, { recursive: true, force: true });
    throw e;
  }
  browser.close = async () => {
    await Promise.race([conn.send("Browser.close").catch(() => {}), exited]);
    // One that lingers is killed.
    const linger = setTimeout(() => child.kill("SIGKILL"), 5000);
    await exited;
    clearTimeout(linger);
    process.off("exit", killOnExit);
    fs.rmSync(root, { recursive: true, force: true });
  };
  return browser;
}

class Browser {
  constructor(conn, downloads) {
    this.conn = conn;
    this.downloads = new Downloads(conn, downloads);
    this.context = { newPage: () => this.newPage() };
  }

  async newPage() {
    const { targetId } = await this.conn.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.conn.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this.conn, targetId, sessionId, this.downloads);
    await page.init();
    return page;
  }
}

// Downloads by the frame that began them (a page's main frame id is its
// target id), each resolved once the browser has written the whole file.
class Downloads {
  constructor(conn, folder) {
    this.waiting = new Map(); // frame id -> [resolve]
    this.byGuid = new Map(); // guid -> { finish, fail }
    conn.listeners.add(({ method, params }) => {
      if (method === "Browser.downloadWillBegin") {
        let finish, fail;
        const done = new Promise((resolve, reject) => ((finish = resolve), (fail = reject)));
        done.catch(() => {}); // reported by saveAs, if anyone asks
        const file = path.join(folder, params.guid);
        const download = {
          url: () => params.url,
          suggestedFilename: () => params.suggestedFilename,
          path: () => done.then(() => file),
          async saveAs(to) {
            await done;
            fs.copyFileSync(file, to);
          },
        };
        this.byGuid.set(params.guid, { finish, fail });
        const waiters = this.waiting.get(params.frameId) ?? [];
        this.waiting.delete(params.frameId);
        for (const resolve of waiters) resolve(download);
      } else if (method === "Browser.downloadProgress") {
        const d = this.byGuid.get(params.guid);
        if (!d || params.state === "inProgress") return;
        this.byGuid.delete(params.guid);
        if (params.state === "completed") d.finish();
        else d.fail(new Error(`download ${params.guid}: ${params.state}`));
      }
    });
  }

  next(frameId, timeout) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no download began in ${timeout} ms`)), timeout);
      const waiters = this.waiting.get(frameId) ?? [];
      waiters.push((d) => (clearTimeout(timer), resolve(d)));
      this.waiting.set(frameId, waiters);
    });
  }
}

// The text a console call shows, its arguments joined as the console joins them.
function consoleText(args) {
  return args
    .map((a) => ("value" in a ? (typeof a.value === "string" ? a.value : JSON.stringify(a.value)) : (a.unserializableValue ?? a.description ?? a.type)))
    .join(" ");
}

function exceptionMessage(details) {
  const e = details.exception;
  if (!e?.description) return e?.value !== undefined ? String(e.value) : details.text;
  const first = e.description.split("\n")[0];
  return e.className && first.startsWith(`${e.className}: `) ? first.slice(e.className.length + 2) : first;
}

class Page {
  constructor(conn, targetId, sessionId, downloads) {
    this.conn = conn;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.downloads = downloads;
    this.handlers = { request: [], console: [], pageerror: [] };
    this.loaded = new Set(); // loader ids whose load event fired
    this.loadWaiters = new Map(); // loader id -> resolve
    this.keyboard = { press: (key) => this.press(key) };
    this.listener = (m) => m.sessionId === sessionId && this.onEvent(m.method, m.params);
    conn.listeners.add(this.listener);
  }

  send(method, params = {}) {
    return this.conn.send(method, params, this.sessionId);
  }

  async init() {
    await Promise.all([
      this.send("Page.enable"),
      this.send("Page.setLifecycleEventsEnabled", { enabled: true }),
      this.send("Runtime.enable"),
      this.send("Network.enable"),
      this.send("Log.enable"),
      this.send("Emulation.setDeviceMetricsOverride", { ...VIEWPORT, deviceScaleFactor: 1, mobile: false }),
      // Focus and blur as in a window in front, though headless has none.
      this.send("Emulation.setFocusEmulationEnabled", { enabled: true }),
    ]);
  }

  emit(kind, value) {
    for (const cb of this.handlers[kind]) cb(value);
  }

  onEvent(method, params) {
    switch (method) {
      case "Network.requestWillBeSent":
        // A data: URL is the page's own bytes, not a request for anything.
        if (!params.request.url.startsWith("data:")) this.emit("request", { url: () => params.request.url });
        break;
      case "Runtime.consoleAPICalled":
        this.emit("console", { type: () => params.type, text: () => consoleText(params.args) });
        break;
      case "Log.entryAdded": // the browser's own messages: a failed load, a blocked request
        this.emit("console", { type: () => params.entry.level, text: () => params.entry.text });
        break;
      case "Runtime.exceptionThrown":
        this.emit("pageerror", new Error(exceptionMessage(params.exceptionDetails)));
        break;
      case "Inspector.targetCrashed":
        this.emit("pageerror", new Error("the page crashed"));
        break;
      case "Page.lifecycleEvent":
        if (params.name === "load" && params.frameId === this.targetId) {
          this.loaded.add(params.loaderId);
          this.loadWaiters.get(params.loaderId)?.();
        }
        break;
    }
  }

  on(kind, cb) {
    if (!this.handlers[kind]) throw new Error(`page.on: no event ${kind}`);
    this.handlers[kind].push(cb);
  }

  async goto(url, { timeout = WAIT_TIMEOUT_MS } = {}) {
    const { loaderId, errorText } = await this.send("Page.navigate", { url });
    if (errorText) throw new Error(`goto ${url}: ${errorText}`);
    if (!loaderId || this.loaded.has(loaderId)) return; // a same-document move has no load
    await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`goto ${url}: no load event in ${timeout} ms`)), timeout);
      this.loadWaiters.set(loaderId, () => (clearTimeout(timer), resolve()));
    });
    this.loadWaiters.delete(loaderId);
  }

  // The expression's value, awaited and copied out; the page's exception if
  // it throws.
  async evaluateExpression(expression) {
    const { result, exceptionDetails } = await this.send("Runtime.evaluate", {
      expression,
      awaitPromise: true,
      returnByValue: true,
      userGesture: true,
    });
    if (exceptionDetails) throw new Error(`page.evaluate: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    if ("unserializableValue" in result) {
      const u = result.unserializableValue;
      return u.endsWith("n") ? BigInt(u.slice(0, -1)) : Number(u);
    }
    return result.value;
  }

  evaluate(fn, arg) {
    return this.evaluateExpression(`(${fn})(${arg === undefined ? "" : JSON.stringify(arg)})`);
  }

  async waitForFunction(fn, arg, { timeout = WAIT_TIMEOUT_MS } = {}) {
    const until = Date.now() + timeout;
    const expression = `Promise.resolve((${fn})(${arg === undefined ? "" : JSON.stringify(arg)})).then((v) => !!v)`;
    while (!(await this.evaluateExpression(expression))) {
      if (Date.now() > until) throw new Error(`waitForFunction: still false after ${timeout} ms: ${fn}`);
      await sleep(POLL_MS);
    }
    return true;
  }

  waitForTimeout(ms) {
    return sleep(ms);
  }

  waitForSelector(selector, { timeout = WAIT_TIMEOUT_MS } = {}) {
    return this.waitForFunction((s) => document.querySelector(s) !== null, selector, { timeout });
  }

  async press(name) {
    const k = keyEvent(name);
    const common = { key: k.key, code: k.code, windowsVirtualKeyCode: k.vk, nativeVirtualKeyCode: k.vk, modifiers: k.modifiers };
    await this.send("Input.dispatchKeyEvent", {
      ...common,
      type: k.text ? "keyDown" : "rawKeyDown",
      ...(k.text ? { text: k.text, unmodifiedText: k.text } : {}),
    });
    await this.send("Input.dispatchKeyEvent", { ...common, type: "keyUp" });
  }

  // As a user's typing ends: the field focused, holding the text, its input
  // and change events fired.
  async fill(selector, text) {
    await this.waitForSelector(selector);
    await this.evaluate(
      ([s, text]) => {
        const el = document.querySelector(s);
        if (!(el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement)) throw new Error(`fill: ${s} is no text field`);
        el.focus();
        el.value = text;
        el.dispatchEvent(new Event("input", { bubbles: true }));
        el.dispatchEvent(new Event("change", { bubbles: true }));
      },
      [selector, text],
    );
  }

  // A real mouse click at the element's centre, once it is scrolled into view
  // and nothing covers that point.
  async click(selector) {
    await this.waitForSelector(selector);
    const { x, y } = await this.evaluate((s) => {
      const el = document.querySelector(s);
      el.scrollIntoView({ block: "center", inline: "center", behavior: "instant" });
      const r = el.getBoundingClientRect();
      if (r.width === 0 || r.height === 0) throw new Error(`click: ${s} is not shown`);
      const x = r.left + r.width / 2;
      const y = r.top + r.height / 2;
      const hit = document.elementFromPoint(x, y);
      if (!el.contains(hit)) throw new Error(`click: ${s} is covered by ${hit?.outerHTML.slice(0, 80)}`);
      return { x, y };
    }, selector);
    await this.send("Input.dispatchMouseEvent", { type: "mouseMoved", x, y });
    await this.send("Input.dispatchMouseEvent", { type: "mousePressed", x, y, button: "left", buttons: 1, clickCount: 1 });
    await this.send("Input.dispatchMouseEvent", { type: "mouseReleased", x, y, button: "left", buttons: 0, clickCount: 1 });
  }

  // Resolves with the next download this page begins: suggestedFilename(),
  // path() and saveAs(file), both once the file is complete.
  waitForEvent(kind, { timeout = WAIT_TIMEOUT_MS } = {}) {
    if (kind !== "download") throw new Error(`waitForEvent: only "download", not ${kind}`);
    return this.downloads.next(this.targetId, timeout);
  }

  // A PNG of the viewport, the whole page (fullPage), or one element (selector).
  async screenshot({ path: file, fullPage = false, selector } = {}) {
    let clip;
    if (selector) {
      await this.waitForSelector(selector);
      clip = await this.evaluate((s) => {
        const el = document.querySelector(s);
        el.scrollIntoView({ block: "nearest", inline: "nearest", behavior: "instant" });
        const r = el.getBoundingClientRect();
        // Out to whole pixels, so that no edge of the element is cut.
        const x = Math.floor(r.left + scrollX);
        const y = Math.floor(r.top + scrollY);
        const width = Math.ceil(r.right + scrollX) - x;
        const height = Math.ceil(r.bottom + scrollY) - y;
        return { x, y, width, height, scale: 1 };
      }, selector);
    } else if (fullPage) {
      const { cssContentSize } = await this.send("Page.getLayoutMetrics");
      clip = { x: 0, y: 0, width: Math.ceil(cssContentSize.width), height: Math.ceil(cssContentSize.height), scale: 1 };
    }
    const { data } = await this.send("Page.captureScreenshot", { format: "png", ...(clip ? { clip, captureBeyondViewport: true } : {}) });
    const png = Buffer.from(data, "base64");
    if (file) fs.writeFileSync(file, png);
    return png;
  }

  async close() {
    await this.conn.send("Target.closeTarget", { targetId: this.targetId });
    this.conn.listeners.delete(this.listener);
  }
}
