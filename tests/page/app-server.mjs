// The launcher's address answered by a real HTTP server in this test process, which runs
// in a network namespace of its own (the port is fixed, and CTest runs files side by
// side): the built page with the launcher's headers at every path, its files (three.js,
// the fonts, the editor's bundle) at theirs, and the heartbeat. The browser fetches and
// caches them as it would from the launcher; a route on every request would turn its
// cache off and send each file through the test process again for every page.
import http from 'node:http';

const PORT = 47813;
let started = null;

function answer({ doc, headers, assets }) {
  return (req, res) => {
    const path = new URL(req.url, 'http://127.0.0.1').pathname;
    if (path === '/ping') {
      res.writeHead(204, { 'X-Quillora': '1' });
      return res.end();
    }
    const asset = assets.get(path);
    res.writeHead(200, asset ? asset.headers : headers);
    res.end(asset ? asset.bytes : doc);
  };
}

function listen(server, host) {
  server.unref(); // the file ends when its tests do
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(PORT, host, () => {
      server.off('error', reject);
      resolve();
    });
  });
}

// Starts the server once for this process: on 127.0.0.1, and on ::1 for localhost where
// the namespace has IPv6.
export function serveApp(files) {
  if (!started) {
    started = (async () => {
      const handle = answer(files);
      await listen(http.createServer(handle), '127.0.0.1');
      await listen(http.createServer(handle), '::1').catch(() => {});
    })();
  }
  return started;
}
