// The DevTools protocol over Chromium's --remote-debugging-pipe: JSON messages,
// each ended by a NUL byte, commands written to the browser's fd 3 and replies
// and events read from its fd 4. One connection carries every page, each in a
// session of its own (flattened: the session id rides on the message).

// A command that gets no reply in this long means the browser is stuck; fail
// it rather than leave the test to CTest's timeout.
const REPLY_TIMEOUT_MS = 60000;

export class Connection {
  constructor(toBrowser, fromBrowser) {
    this.toBrowser = toBrowser;
    this.nextId = 1;
    this.pending = new Map(); // id -> { resolve, reject, method, timer }
    this.listeners = new Set(); // (message) => void, for every event
    this.closed = null; // why, once it is
    let partial = [];
    fromBrowser.on("data", (chunk) => {
      let start = 0;
      for (let end; (end = chunk.indexOf(0, start)) !== -1; start = end + 1) {
        partial.push(chunk.subarray(start, end));
        const text = Buffer.concat(partial).toString("utf8");
        partial = [];
        this.dispatch(JSON.parse(text));
      }
      if (start < chunk.length) partial.push(chunk.subarray(start));
    });
    fromBrowser.on("close", () => this.close("the browser closed its pipe"));
    // A write to a browser that is gone: the close above reports it.
    toBrowser.on("error", () => {});
  }

  // Resolves with the command's result; rejects with the browser's error.
  send(method, params = {}, sessionId = undefined) {
    if (this.closed) return Promise.reject(new Error(`${method}: ${this.closed}`));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${method}: no reply in ${REPLY_TIMEOUT_MS} ms`));
      }, REPLY_TIMEOUT_MS);
      this.pending.set(id, { resolve, reject, method, timer });
      this.toBrowser.write(JSON.stringify(message) + "\0");
    });
  }

  dispatch(message) {
    if (message.id === undefined) {
      for (const listener of this.listeners) listener(message);
      return;
    }
    const call = this.pending.get(message.id);
    if (!call) return;
    this.pending.delete(message.id);
    clearTimeout(call.timer);
    if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}${message.error.data ? ` (${message.error.data})` : ""}`));
    else call.resolve(message.result);
  }

  close(why) {
    if (this.closed) return;
    this.closed = why;
    for (const call of this.pending.values()) {
      clearTimeout(call.timer);
      call.reject(new Error(`${call.method}: ${why}`));
    }
    this.pending.clear();
  }
}
