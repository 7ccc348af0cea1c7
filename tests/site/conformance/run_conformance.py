#!/usr/bin/python3
"""Starts one site script on 127.0.0.1 in a fresh folder and runs the conformance suite against
it, then the designer's set-up mistakes (mistakes.py):
  reference   the reference server
  php         the PHP script under PHP's built-in server
  php-apache  the PHP script under Apache with mod_php, PHP running as www-data and the site
              belonging to another user (nobody), as ordinary hosting has it
usage: run_conformance.py reference|php|php-apache SOURCE_DIR BIN_DIR"""
import contextlib
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import apache_php  # noqa: E402
import conformance  # noqa: E402
import mistakes  # noqa: E402

PASSWORD = "d\u00e9mo\u20ac pass \U0001F600"  # beyond ASCII and beyond 16 bits: one byte per UTF-16 unit
LIMITS = {"max_body": 2 * 1024 * 1024, "key_lifetime": 3, "slow_after": 2, "lockout_after": 4,
          "lockout_seconds": 3}
SITE_SLOW_AFTER, SITE_MAX_DELAY = 5, 4  # wrong passwords from all addresses together
DESIGNER, PHP_USER = "nobody", "www-data"  # who uploads the files; whom PHP runs as under Apache


def free_port():
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def make_site(top):
    root, outside, backup = (os.path.join(top, n) for n in ("site", "outside", "backups"))
    for d in (root, outside, backup, os.path.join(root, "sub")):
        os.makedirs(d)
    with open(os.path.join(root, "index.htm"), "w") as f:
        f.write("<html><body><p>home</p></body></html>")
    with open(os.path.join(outside, "secret.htm"), "w") as f:
        f.write("<p>outside</p>")
    os.symlink(outside, os.path.join(root, "link-out"))
    os.symlink(os.path.join(outside, "secret.htm"), os.path.join(root, "link-page.htm"))
    os.symlink(os.path.join(top, "gone.htm"), os.path.join(root, "dangling.htm"))
    return root, outside, backup


def php_literal(v):
    if isinstance(v, int):
        return str(v)
    return "'" + v.replace("\\", "\\\\").replace("'", "\\'") + "'"


def wait_ready(url, alive):
    deadline = time.time() + 20
    while time.time() < deadline:
        if not alive():
            return False
        try:
            urllib.request.urlopen(url + "/pagequill/?type=check", timeout=2).read()
            return True
        except OSError:
            time.sleep(0.1)
    return False


def stop_group(proc):
    """Stops a server started in a session of its own, with every process it forked."""
    try:
        os.killpg(proc.pid, signal.SIGTERM)
        proc.wait(10)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait(5)
    except ProcessLookupError:
        pass
    # Workers that outlived their parent would keep answering on the port.
    deadline = time.time() + 5
    while time.time() < deadline:
        try:
            os.killpg(proc.pid, 0)
        except ProcessLookupError:
            return
        time.sleep(0.05)


def as_user(name):
    entry = pwd.getpwnam(name)

    def drop():
        os.setgroups([])
        os.setgid(entry.pw_gid)
        os.setuid(entry.pw_uid)
    return drop


class PhpRig(mistakes.Rig):
    """index.php and its configuration as a designer uploads them; served by PHP's built-in
    server (as root), or by Apache with PHP as www-data and the files owned by nobody."""

    def __init__(self, kind, source, bin_dir, top, root, backup, mail_file):
        super().__init__(bin_dir)
        self.kind, self.source, self.top, self.root, self.backup = kind, source, top, root, backup
        self.mail_file = mail_file
        self.config = os.path.join(top, "pagequill-config.php")
        self.state = os.path.join(top, "pagequill-state")
        self.settings = dict(LIMITS, site_slow_after=SITE_SLOW_AFTER, site_max_delay=SITE_MAX_DELAY,
                             password=PASSWORD, flags="YYY", backup_dir=backup, email_to="owner@localhost",
                             mail_interval=60)
        self.real_users = kind == "php-apache"
        # What open_basedir must allow beside the site for the server itself (PHP's router).
        self.basedir_extra = "" if self.real_users else ":" + os.path.join(os.path.realpath(source), "site-script/php/")
        self.php_user = PHP_USER if self.real_users else "root"
        self.designer, self.designer_group = (DESIGNER, "nogroup") if self.real_users else ("root", "root")
        self.proc = self.apache = None
        self.port = free_port()
        self.url = "http://127.0.0.1:%d" % self.port
        self.php_admin = {}
        os.makedirs(os.path.join(root, "pagequill"))
        shutil.copy(os.path.join(source, "site-script/php/index.php"), os.path.join(root, "pagequill/index.php"))
        os.makedirs(self.state)
        self.write_config(self.settings)
        if self.real_users:
            self.hand_over()

    def hand_over(self):
        """The designer's files, with PHP's group allowed to read the configuration and to write
        the site, the backups and the state: the set-up the help page describes."""
        os.chmod(self.top, 0o755)
        for dirpath, dirs, files in os.walk(self.top):
            for n in dirs + files:
                os.chown(os.path.join(dirpath, n), pwd.getpwnam(DESIGNER).pw_uid, -1, follow_symlinks=False)
        php_gid = pwd.getpwnam(PHP_USER).pw_gid
        for folder in (self.root, os.path.join(self.root, "sub"), self.backup, self.state):
            os.chown(folder, -1, php_gid)
            os.chmod(folder, 0o2775 if folder.startswith(self.root) else 0o2770)
        os.chown(self.config, -1, php_gid)
        os.chmod(self.config, 0o640)
        open(self.mail_file, "a").close()
        shutil.chown(self.mail_file, PHP_USER)

    def write_config(self, settings):
        mode, owner = 0o600, None
        if os.path.exists(self.config):
            st = os.stat(self.config)
            mode, owner = st.st_mode & 0o7777, (st.st_uid, st.st_gid)
        with open(self.config, "w", encoding="utf-8") as f:
            f.write("<?php\nreturn [\n" + "".join("    %s => %s,\n" % (php_literal(k), php_literal(v))
                                               for k, v in settings.items()) + "];\n")
        os.chmod(self.config, mode)
        if owner:
            os.chown(self.config, *owner)

    @contextlib.contextmanager
    def config_changed(self, **changes):
        self.write_config(dict(self.settings, **changes))
        try:
            yield
        finally:
            self.write_config(self.settings)

    def start(self):
        if self.kind == "php-apache":
            self.apache = apache_php.ApachePhp(self.root, user=PHP_USER, group=PHP_USER,
                                               php_admin=dict(self.php_admin, sendmail_path="cat >> " + self.mail_file))
            self.apache.port = self.port
            self.apache.start()
            return True
        env = dict(os.environ, PHP_CLI_SERVER_WORKERS="4")
        settings = [a for k, v in self.php_admin.items() for a in ("-d", "%s=%s" % (k, v))]
        cmd = ["php", "-n", "-d", "post_max_size=64M", "-d", "upload_max_filesize=64M", "-d", "memory_limit=256M",
               "-d", "display_errors=stderr", "-d", "sendmail_path=cat >> " + self.mail_file] + settings + \
              ["-S", "127.0.0.1:%d" % self.port, "-t", self.root, os.path.join(self.source, "site-script/php/router.php")]
        # A group of its own: PHP's workers go with it when it stops.
        self.proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, start_new_session=True,
                                     stderr=open(os.path.join(self.top, "server.log"), "a"))
        return wait_ready(self.url, lambda: self.proc.poll() is None)

    def stop(self):
        if self.apache:
            self.apache.stop()
            self.apache = None
        if self.proc:
            stop_group(self.proc)
            self.proc = None

    def restart(self, php_admin=None, php_off=None):
        self.stop()
        if php_admin is not None:
            self.php_admin = php_admin
        if self.kind == "php-apache":
            self.apache = apache_php.ApachePhp(self.root, user=PHP_USER, group=PHP_USER,
                                               php_admin=dict(self.php_admin, sendmail_path="cat >> " + self.mail_file),
                                               php_off=php_off or [])
            self.apache.port = self.port
            self.apache.start()
        elif not self.start():
            raise RuntimeError("PHP did not start again")

    def log(self):
        if self.apache:
            return self.apache.logs()
        path = os.path.join(self.top, "server.log")
        return open(path).read()[-4000:] if os.path.exists(path) else ""


class ReferenceRig(mistakes.Rig):
    kind = "reference"

    def __init__(self, bin_dir, top, root, backup, mail_file):
        super().__init__(bin_dir)
        self.server = os.path.join(bin_dir, "pagequill-site")
        self.top, self.root, self.backup, self.mail_file = top, root, backup, mail_file
        self.port = free_port()
        self.url = "http://127.0.0.1:%d" % self.port
        self.proc = None

    def arguments(self, root, backup, port):
        return [self.server, "--root", root, "--port", str(port), "--flags", "YYY", "--backup-dir", backup]

    def start(self):
        cmd = self.arguments(self.root, self.backup, self.port) + [
            "--mail-file", self.mail_file, "--max-body", str(LIMITS["max_body"]),
            "--key-lifetime", str(LIMITS["key_lifetime"]), "--slow-after", str(LIMITS["slow_after"]),
            "--lockout-after", str(LIMITS["lockout_after"]), "--lockout-seconds", str(LIMITS["lockout_seconds"]),
            "--site-slow-after", str(SITE_SLOW_AFTER), "--site-max-delay", str(SITE_MAX_DELAY)]
        self.proc = subprocess.Popen(cmd, env=dict(os.environ, PAGEQUILL_SITE_PASSWORD=PASSWORD),
                                     stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.top, "server.log"), "w"))
        return wait_ready(self.url, lambda: self.proc.poll() is None)

    def stop(self):
        if self.proc:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()

    def log(self):
        return open(os.path.join(self.top, "server.log")).read()[-4000:]

    # ---- servers of one case each ---------------------------------------------------------
    def fresh(self, name):
        folder = tempfile.mkdtemp(prefix=name + "-", dir=self.top)
        os.chmod(folder, 0o755)
        return folder

    def start_fails(self, password=PASSWORD, password_file=None, password_mode=None, as_user=None, backup_dir=None):
        """pagequill-site refuses to start: its message."""
        folder = self.fresh("refused")
        root = os.path.join(folder, "site")
        os.mkdir(root)
        if password_mode is not None:
            password_file = os.path.join(folder, "pagequill-password")
            with open(password_file, "w") as f:
                f.write(PASSWORD + "\n")
            os.chmod(password_file, password_mode)
        cmd = self.arguments(root, backup_dir or os.path.join(folder, "backups"), 0)
        if password_file:
            cmd += ["--password-file", password_file]
        env = dict(os.environ, PAGEQUILL_SITE_PASSWORD=password)
        r = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=20,
                           preexec_fn=as_user and as_user_fn(as_user))
        assert r.returncode == 2, (r.returncode, r.stderr)
        return r.stderr.strip()

    def start_warns(self, password):
        folder = self.fresh("warned")
        os.mkdir(os.path.join(folder, "site"))
        proc = subprocess.Popen(self.arguments(os.path.join(folder, "site"), os.path.join(folder, "b"), 0),
                                env=dict(os.environ, PAGEQUILL_SITE_PASSWORD=password),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            proc.stdout.readline()  # listening on ...: the warnings are out before it
        finally:
            proc.terminate()
            _, err = proc.communicate(timeout=10)
        return err.strip()

    def served_as_nobody(self, site_owner, backup_owner, then=None):
        """A server running as nobody on a site and backup folder of the given owners: its check
        reply and check-site's output (and what `then` returns)."""
        folder = self.fresh("owned")
        root, backup = os.path.join(folder, "site"), os.path.join(folder, "backups")
        for path, owner in ((root, site_owner), (backup, backup_owner)):
            os.mkdir(path, 0o755)
            shutil.chown(path, owner)
        with open(os.path.join(root, "index.htm"), "w") as f:
            f.write("<p>x</p>")
        port = free_port()
        proc = subprocess.Popen(self.arguments(root, backup, port), env=dict(os.environ, PAGEQUILL_SITE_PASSWORD=PASSWORD),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=as_user_fn("nobody"))
        saved = self.url
        self.url = "http://127.0.0.1:%d" % port
        try:
            assert wait_ready(self.url, lambda: proc.poll() is None), "pagequill-site did not start as nobody"
            if then:
                return then(root)
            return self.check()[1], self.check_site()[0]
        finally:
            self.url = saved
            proc.terminate()
            proc.wait(10)

    def publish_as_nobody_into_locked_folder(self):
        def publish(root):
            os.mkdir(os.path.join(root, "locked"), 0o755)  # root's, while the server is nobody
            site = conformance.Site(conformance.arguments(["--url", self.url, "--password", PASSWORD]))
            return site.publish("locked/page.htm", b"<p>x</p>")
        return self.served_as_nobody("nobody", "nobody", then=publish)

    def check_site_of_nothing(self):
        saved = self.url
        self.url = "http://127.0.0.1:%d" % free_port()
        try:
            return self.check_site()
        finally:
            self.url = saved


def as_user_fn(name):
    return as_user(name)


def main():
    kind, source, bin_dir = sys.argv[1:4]
    if kind.startswith("php") and not shutil.which("php"):
        print("php is not installed (scripts/setup.sh installs php-cli)")
        return 77  # skipped
    if kind == "php-apache" and apache_php.missing():
        print(apache_php.missing())
        return 77
    top = tempfile.mkdtemp(prefix="pq-conformance-")
    os.chmod(top, 0o755)  # servers running as another user reach their folders through it
    try:
        root, outside, backup = make_site(top)
        mail_file = os.path.join(top, "mail.txt")
        if kind == "reference":
            rig = ReferenceRig(bin_dir, top, root, backup, mail_file)
        else:
            rig = PhpRig(kind, source, bin_dir, top, root, backup, mail_file)
        try:
            if not rig.start():
                print("the %s site script did not start:\n%s" % (kind, rig.log()))
                return 1
            args = ["--url", rig.url, "--password", PASSWORD, "--flags", "YYY", "--root", root,
                    "--backup-dir", backup, "--outside", outside, "--mail-file", mail_file,
                    "--site-max-delay", str(SITE_MAX_DELAY)] + \
                [a for k, v in LIMITS.items() for a in ("--" + k.replace("_", "-"), str(v))]
            if kind != "reference":
                args += ["--config-file", rig.config]
            rc = subprocess.run([sys.executable, os.path.join(HERE, "conformance.py")] + args, timeout=300).returncode
            suite = conformance.Suite(conformance.Site(conformance.arguments(args)))
            mistakes.Cases(rig, suite).all()
            failed = [r for r in suite.results if r[1] == "FAIL"]
            print("set-up mistakes: %d cases, %d failed, %d skipped" % (
                len(suite.results), len(failed), len([r for r in suite.results if r[1] == "skip"])))
            if rc or failed:
                print("server log:\n" + rig.log())
            return 1 if rc or failed else 0
        finally:
            rig.stop()
    finally:
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
