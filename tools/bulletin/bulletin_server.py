#!/usr/bin/env python3
"""A bulletin server for trying the program: answers a POST on 127.0.0.1
with a bulletin file, and serves the few pages the bulletin links to."""
import argparse
import http.server
import pathlib

HERE = pathlib.Path(__file__).resolve().parent

PAGES = {
    "/": "学籍照片采集处理软件",
    "/feedback": "留言反馈：请把问题和建议发给学校信息中心。",
    "/guide": "拍照指南：白色背景，正面免冠，光线均匀。",
    "/download": "下载页面：请向学校信息中心索取最新版本。",
}


class Handler(http.server.BaseHTTPRequestHandler):
    bulletin = b""

    def answer(self, status, body, content_type):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        self.rfile.read(length)
        self.answer(200, self.bulletin, "text/plain; charset=utf-8")

    def do_GET(self):
        text = PAGES.get(self.path.split("?")[0])
        if text is None:
            self.answer(404, b"not found", "text/plain")
            return
        page = f"<!doctype html><meta charset=utf-8><title>{text}</title><p>{text}</p>"
        self.answer(200, page.encode("utf-8"), "text/html; charset=utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=int, default=8231)
    parser.add_argument("--bulletin", type=pathlib.Path, default=HERE / "demo_bulletin.txt")
    args = parser.parse_args()
    Handler.bulletin = args.bulletin.read_bytes()
    # Loopback only: the demo must not be reachable from the network.
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    print(f"bulletin server on http://127.0.0.1:{args.port}/ serving {args.bulletin}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
