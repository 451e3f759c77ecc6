// Serves one folder on 127.0.0.1 only, read-only, for a browser that will not
// open files from disk. Prints the URL of the page and runs until stopped.
//   node web/serve.mjs FOLDER PAGE [PORT]
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const [folder, pageName, port = "8765"] = process.argv.slice(2);
const root = path.resolve(folder);
const types = { ".html": "text/html; charset=utf-8", ".svg": "image/svg+xml", ".js": "text/javascript", ".png": "image/png" };

const server = http.createServer((req, res) => {
  const url = new URL(req.url, "http://127.0.0.1");
  const file = path.join(root, decodeURIComponent(url.pathname));
  if (req.method !== "GET" || !file.startsWith(root + path.sep)) {
    res.writeHead(404).end();
    return;
  }
  fs.readFile(file, (err, data) => {
    if (err) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    res.end(data);
  });
});
server.listen(Number(port), "127.0.0.1", () => {
  console.log(`http://127.0.0.1:${server.address().port}/${pageName}`);
});
