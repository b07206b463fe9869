#!/usr/bin/env python3
"""Serves the web build as a real server would: gzipped copies sent as they are, every file
revalidated (ETag), the service worker never cached.

    scripts/web-serve.py --dir build-web [--bind 0.0.0.0] [--port 8080]

NAME.gz, written by scripts/web-package.py, goes out for NAME with Content-Encoding: gzip to a
browser that accepts it. Every answer has Cache-Control: no-cache, so the browser asks again
each visit and a 304 answers it while the file is unchanged (the service worker keeps the game
for offline visits). Port 0 takes a free port; the first line printed names the address.
Only files inside the directory are served; a request outside it is a 404. --log FILE writes a
line per answer (path, status, encoding, bytes sent with the headers), for measuring a visit.
"""
import argparse
import email.utils
import http.server
import json
import os
import socketserver
import sys
import threading

TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm", ".data": "application/octet-stream", ".png": "image/png",
    ".webmanifest": "application/manifest+json", ".json": "application/json", ".svg": "image/svg+xml",
}


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."
    quiet = False
    log = None
    lock = threading.Lock()
    protocol_version = "HTTP/1.1"

    def record(self, status, encoding, size):
        if not self.log:
            return
        line = json.dumps({"path": self.path, "status": status, "encoding": encoding, "bytes": size})
        with self.lock:
            self.log.write(line + "\n")
            self.log.flush()

    def send_headers(self, status, headers):
        """Sends the status line and headers; returns their size in bytes."""
        self.send_response(status)
        for key, value in headers.items():
            self.send_header(key, value)
        size = sum(len(line) for line in getattr(self, "_headers_buffer", []))
        self.end_headers()
        return size + 2

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        if not self.quiet:
            sys.stderr.write("web-serve: %s %s\n" % (self.address_string(), format % args))

    def resolve(self):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        if path.endswith("/"):
            path += "index.html"
        full = os.path.realpath(os.path.join(self.root, path.lstrip("/")))
        if not full.startswith(self.root + os.sep) or not os.path.isfile(full):
            return None
        return full

    def do_HEAD(self):
        self.answer(body=False)

    def do_GET(self):
        self.answer(body=True)

    def answer(self, body):
        full = self.resolve()
        if full is None:
            self.record(404, None, self.send_headers(404, {"Content-Length": "0"}))
            return
        sent = full
        encoding = None
        accepts = self.headers.get("Accept-Encoding", "")
        if "gzip" in [part.split(";")[0].strip() for part in accepts.split(",")] and os.path.isfile(full + ".gz"):
            sent, encoding = full + ".gz", "gzip"
        info = os.stat(sent)
        tag = '"%x-%x%s"' % (info.st_mtime_ns, info.st_size, "-gz" if encoding else "")
        headers = {
            "Content-Type": TYPES.get(os.path.splitext(full)[1], "application/octet-stream"),
            "Cache-Control": "no-cache",
            "ETag": tag,
            "Last-Modified": email.utils.formatdate(info.st_mtime, usegmt=True),
            "Vary": "Accept-Encoding",
        }
        if self.headers.get("If-None-Match") == tag:
            self.record(304, None, self.send_headers(304, {k: headers[k] for k in ("Cache-Control", "ETag", "Vary")}))
            return
        if encoding:
            headers["Content-Encoding"] = encoding
        headers["Content-Length"] = str(info.st_size)
        head = self.send_headers(200, headers)
        self.record(200, encoding, head + (info.st_size if body else 0))
        if body:
            with open(sent, "rb") as f:
                try:
                    while True:
                        chunk = f.read(65536)
                        if not chunk:
                            break
                        self.wfile.write(chunk)
                except (BrokenPipeError, ConnectionResetError):
                    pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", required=True)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    parser.add_argument("--log", help="a JSON line per answer into this file")
    args = parser.parse_args()
    root = os.path.realpath(args.dir)
    if not os.path.isfile(os.path.join(root, "index.html")):
        sys.exit(f"web-serve: no index.html in {root}: run make web first")
    Handler.root = root
    Handler.quiet = args.quiet
    Handler.log = open(args.log, "a", encoding="utf-8") if args.log else None
    server = Server((args.bind, args.port), Handler)
    print(f"web-serve: serving {root} on http://{args.bind}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
