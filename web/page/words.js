// The page's words in the language chosen. English is the source: each text
// is its own key in the message catalogue (po/), which the WebAssembly core
// carries as atshost does, with the lint's findings; the page asks it
// (cab_tr). The markers are po/messages.h's, which scripts/update-po.sh gives
// xgettext for these scripts too: tr("text"), trf("%s …", value) with C's
// %s and %d (%1$s to reorder), trc("context", "text"), N_("text") in a
// table. The texts written in cab.html are keys as they stand (MARKUP_TEXT).
"use strict";

// messages::Language's numbers; "qps" is the pseudo-translation, which marks
// every text from the catalogue so that a text that bypasses it shows.
const LANGUAGES = { en: 0, ja: 1, qps: 2 };

// The first of the browser's languages that the page has, else English.
function languageAsked(list) {
  for (const tag of list || []) {
    const name = String(tag).toLowerCase().split(/[-_.@]/)[0];
    if (name in LANGUAGES) return name;
  }
  return "en";
}

const words = {
  language: "en",
  module: null, // the module whose catalogue is asked
  looked: new Map(), // key -> text, in the language in use
  missing: new Set(), // texts with a word in them, Japanese asked for and not in the catalogue
};

function lookUp(context, text) {
  if (words.language === "en" || !words.module) return text;
  const key = context ? `${context}\u0004${text}` : text;
  let found = words.looked.get(key);
  if (found === undefined) {
    found = words.module.ccall("cab_tr", "string", ["string", "string"], [context, text]);
    words.looked.set(key, found);
    if (words.language === "ja" && found === text && /[a-z]{2}/.test(text)) words.missing.add(key);
  }
  return found;
}

const tr = (text) => lookUp("", text);
const trc = (context, text) => lookUp(context, text);
const N_ = (text) => text;

// %s and %d take the next argument, %N$s and %N$d the Nth, %% is a percent
// sign, as po/messages.cpp formats.
function formatText(text, args) {
  let next = 0;
  return text.replace(/%(?:(\d+)\$)?([sd%])/g, (all, n, kind) => {
    if (kind === "%") return "%";
    const i = n ? +n - 1 : next++;
    return i < args.length ? String(args[i]) : all;
  });
}
const trf = (text, ...args) => formatText(tr(text), args);

// A text of the markup is a key when it has a word in it (two letters in a
// row) and stands outside <kbd>, <script>, <style> and translate="no";
// scripts/update-po.sh takes the same texts from cab.html. Each node keeps
// its English, read once before any script writes the page.
const MARKUP_ATTRIBUTES = ["aria-label", "title", "alt"];
const MARKUP_WORD = /[A-Za-z]{2}/;
const markup = [];
function readMarkup(root) {
  const keep = (node) => !node.parentElement?.closest("kbd, script, style, [translate=no]");
  const walk = document.createTreeWalker(root, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
  for (let n = walk.currentNode; n; n = walk.nextNode()) {
    if (n.nodeType === Node.TEXT_NODE) {
      const m = /^(\s*)([\s\S]*?)(\s*)$/.exec(n.data);
      if (MARKUP_WORD.test(m[2]) && keep(n)) markup.push({ node: n, before: m[1], text: m[2], after: m[3] });
    } else if (!n.closest("script, style, [translate=no]")) {
      for (const a of MARKUP_ATTRIBUTES)
        if (MARKUP_WORD.test(n.getAttribute(a) || "")) markup.push({ node: n, attribute: a, text: n.getAttribute(a) });
    }
  }
}

function showMarkup() {
  for (const m of markup) {
    if (m.attribute) m.node.setAttribute(m.attribute, tr(m.text));
    else m.node.data = m.before + tr(m.text) + m.after;
  }
  document.documentElement.lang = words.language === "ja" ? "ja" : "en";
  for (const b of document.querySelectorAll("#language button"))
    b.setAttribute("aria-pressed", String(b.dataset.language === words.language));
}

// The language of every later lookup, in the page and in `modules` (whose
// lint speaks it), and the markup in it.
function useLanguage(language, ...modules) {
  words.language = language in LANGUAGES ? language : "en";
  words.looked.clear();
  for (const m of [words.module, ...modules]) m?._cab_use_language(LANGUAGES[words.language]);
  showMarkup();
}
