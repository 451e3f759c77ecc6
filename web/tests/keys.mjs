// Key names as the tests write them ("d", "1", "ArrowUp", "Space") to what a
// US keyboard sends: the DOM key and code, the Windows virtual key code, and
// the text a printable key types. The page reads e.code; text fields want text.
const NAMED = {
  ArrowLeft: { code: "ArrowLeft", vk: 37 },
  ArrowUp: { code: "ArrowUp", vk: 38 },
  ArrowRight: { code: "ArrowRight", vk: 39 },
  ArrowDown: { code: "ArrowDown", vk: 40 },
  " ": { code: "Space", vk: 32, text: " " },
  Enter: { code: "Enter", vk: 13, text: "\r" },
  Escape: { code: "Escape", vk: 27 },
  Backspace: { code: "Backspace", vk: 8 },
  Tab: { code: "Tab", vk: 9 },
  Delete: { code: "Delete", vk: 46 },
  Home: { code: "Home", vk: 36 },
  End: { code: "End", vk: 35 },
  PageUp: { code: "PageUp", vk: 33 },
  PageDown: { code: "PageDown", vk: 34 },
};

const SHIFT = 8; // the protocol's modifier bit

export function keyEvent(name) {
  const key = name === "Space" ? " " : name;
  if (/^[a-z]$/.test(key))
    return { key, code: `Key${key.toUpperCase()}`, vk: key.toUpperCase().charCodeAt(0), text: key, modifiers: 0 };
  if (/^[A-Z]$/.test(key)) return { key, code: `Key${key}`, vk: key.charCodeAt(0), text: key, modifiers: SHIFT };
  if (/^[0-9]$/.test(key)) return { key, code: `Digit${key}`, vk: key.charCodeAt(0), text: key, modifiers: 0 };
  const f = /^F([1-9]|1[0-2])$/.exec(key);
  if (f) return { key, code: key, vk: 111 + Number(f[1]), modifiers: 0 };
  const named = NAMED[key];
  if (!named) throw new Error(`keyboard.press: no such key ${JSON.stringify(name)}`);
  return { key, modifiers: 0, ...named };
}
