#!/usr/bin/python3
"""The PHP script against its host's limits, under PHP's built-in server on 127.0.0.1 with a
small post_max_size. usage: php_limits.py SOURCE_DIR CASE
  post_max_size  a page longer than post_max_size, announced or sent chunked (PHP cuts such a
                 body silently), is refused naming post_max_size and never stored cut short;
                 htmlmd5 refuses a page whose bytes differ from the ones sent.
  leftovers      a temporary file left by a killed write is named .htpq-... (which Apache's
                 default configuration never serves) and is removed by the next request."""
import hashlib
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse

PASSWORD = "owner pass"  # the script refuses one under 8 characters
TIMEOUT = 20
POST_MAX = 1024 * 1024


class Php:
    def __init__(self, source):
        self.top = tempfile.mkdtemp(prefix="pq-php-limits-")
        self.root = os.path.join(self.top, "site")
        self.state = os.path.join(self.top, "state")
        os.makedirs(os.path.join(self.root, "pagequill"))
        shutil.copy(os.path.join(source, "site-script/php/index.php"), os.path.join(self.root, "pagequill"))
        with open(os.path.join(self.root, "page.htm"), "wb") as f:
            f.write(b"<p>old</p>")
        config = os.path.join(self.top, "pagequill-config.php")
        with open(config, "w") as f:
            f.write("<?php return ['password' => '%s', 'backup_dir' => '%s', 'state_dir' => '%s'];\n" % (
                PASSWORD, os.path.join(self.top, "backups"), self.state))
        os.chmod(config, 0o600)
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            self.port = s.getsockname()[1]
        self.proc = subprocess.Popen(
            ["php", "-n", "-d", "post_max_size=%d" % POST_MAX, "-d", "memory_limit=256M", "-d", "display_errors=0", "-S",
             "127.0.0.1:%d" % self.port, "-t", self.root, os.path.join(source, "site-script/php/router.php")],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 20
        while b"@@ok@@" not in self.get("type=check"):
            if time.time() > deadline:
                raise AssertionError("php did not start")
            time.sleep(0.1)

    def close(self):
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.top, ignore_errors=True)

    def exchange(self, request):
        try:
            with socket.create_connection(("127.0.0.1", self.port), timeout=TIMEOUT) as c:
                try:
                    c.sendall(request)
                except OSError:
                    pass
                data = b""
                while True:
                    chunk = c.recv(65536)
                    if not chunk:
                        break
                    data += chunk
        except OSError:
            return b""
        return data.partition(b"\r\n\r\n")[2]

    def get(self, query):
        return self.exchange(b"GET /pagequill/?" + query.encode() + b" HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")

    def signed(self):
        key = int(re.fullmatch(rb"@@(-?\d+)@@", self.get("type=passkey&now=1")).group(1)) + 1
        return b"passkey=%d&hash=%s" % (key, hashlib.md5(PASSWORD.encode() + str(key).encode()).hexdigest().encode())

    def post(self, body, chunked=False):
        head = b"POST /pagequill/ HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" \
               b"Content-Type: application/x-www-form-urlencoded\r\n"
        if chunked:
            pieces = b"".join(b"%x\r\n" % len(body[i:i + 65536]) + body[i:i + 65536] + b"\r\n"
                              for i in range(0, len(body), 65536))
            return self.exchange(head + b"Transfer-Encoding: chunked\r\n\r\n" + pieces + b"0\r\n\r\n")
        return self.exchange(head + b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def page(self):
        with open(os.path.join(self.root, "page.htm"), "rb") as f:
            return f.read()


def post_max_size(php):
    html = b"<html>" + b"x" * (POST_MAX + 200000) + b"</html>"
    md5 = hashlib.md5(html).hexdigest().encode()
    for chunked in (False, True):
        for extra in (b"&htmlmd5=" + md5, b""):
            body = php.signed() + b"&file=page.htm" + extra + b"&html=" + html
            reply = php.post(body, chunked)
            print("%s body of %d bytes%s: %r" % ("chunked" if chunked else "announced", len(body),
                                                 " with htmlmd5" if extra else "", reply[:120]))
            assert reply.startswith(b"@@Page too large for this server (post_max_size is") and b"post_max_size" in reply, reply[:200]
            assert php.page() == b"<p>old</p>", "stored cut short: %d bytes" % len(php.page())
    # A page within the limit, with its htmlmd5, is stored; one whose bytes changed is not.
    small = b"<p>fits</p>"
    reply = php.post(php.signed() + b"&file=page.htm&htmlmd5=" + hashlib.md5(small).hexdigest().encode() +
                     b"&html=" + urllib.parse.quote_from_bytes(small).encode(), chunked=True)
    assert reply == b"@@Updated@@" and php.page() == small, (reply, php.page())
    reply = php.post(php.signed() + b"&file=page.htm&htmlmd5=" + hashlib.md5(b"<p>other</p>").hexdigest().encode() +
                     b"&html=x")
    assert b"did not arrive whole" in reply and php.page() == small, (reply, php.page())


def leftovers(php):
    reply = php.post(php.signed() + b"&file=page.htm&html=%3Cp%3Enew%3C%2Fp%3E")
    assert reply == b"@@Updated@@", reply
    # A write killed between creating its temporary file and renaming it leaves both behind.
    left = os.path.join(php.root, ".htpq-0123456789ab")
    with open(left, "wb") as f:
        f.write(b"<p>half a page</p>")
    with open(os.path.join(php.state, "temporary-files"), "w") as f:
        f.write(left + "\n")
    php.get("type=check")  # any request
    print("leftover temporary file after the next request: %s" % ("still there" if os.path.exists(left) else "removed"))
    assert not os.path.exists(left)
    hidden = [n for n in os.listdir(php.root) if n.startswith(".")]
    assert not hidden, hidden


def main():
    source, case = sys.argv[1:3]
    if not shutil.which("php"):
        print("php is not installed (scripts/setup.sh installs php-cli)")
        return 77
    php = Php(source)
    try:
        {"post_max_size": post_max_size, "leftovers": leftovers}[case](php)
    except AssertionError as e:
        print("FAILED: %r" % (e,))
        return 1
    finally:
        php.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
