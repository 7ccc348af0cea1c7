"""PHP under Apache with mod_php, as ordinary hosting runs it, for tests on 127.0.0.1.

Each ApachePhp is a server of its own: its ServerRoot, configuration, PidFile and logs live in a
temporary folder, it listens on 127.0.0.1 on a free port, and the test starts and stops it (it
runs in the foreground as the test's child, so nothing outlives the test). Started as root,
Apache runs PHP as `user` (www-data, as Debian's hosting does), so files owned by another user
meet real permissions.

    with ApachePhp(site_root) as web:          # raises Unavailable without apache2 / mod_php
        urllib.request.urlopen(web.url + "/pagequill/?type=check")
"""
import glob
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

APACHE = "/usr/sbin/apache2"
# Settings PHP takes from php.ini only: they go into a copy of the system's php.ini.
PHP_INI_ONLY = ("disable_functions", "disable_classes")
MODULES = "/usr/lib/apache2/modules"


class Unavailable(Exception):
    """Apache or mod_php is not installed (scripts/setup.sh installs both)."""


def missing():
    """Why Apache with mod_php cannot run here, or "" when it can."""
    if not os.path.exists(APACHE):
        return "apache2 is not installed (scripts/setup.sh installs it)"
    if not glob.glob(os.path.join(MODULES, "libphp*.so")):
        return "libapache2-mod-php is not installed (scripts/setup.sh installs it)"
    if os.geteuid() != 0:
        return "Apache must start as root to run PHP as another user"
    return ""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def php_quote(value):
    return '"' + str(value).replace("\\", "\\\\").replace('"', '\\"') + '"'


class ApachePhp:
    """Apache serving document_root with PHP as `user`.

    php_admin: PHP settings the host fixes for the site (open_basedir, disable_functions, ...).
    php_off: folders below document_root ("pagequill") where PHP is not enabled, so the server
    sends .php files there as they are."""

    def __init__(self, document_root, user="www-data", group="www-data", php_admin=None, php_off=()):
        self.root = os.path.realpath(document_root)
        self.user, self.group = user, group
        self.php_admin = dict(php_admin or {})
        self.php_off = list(php_off)
        self.top = None
        self.proc = None
        self.port = None
        self.url = None

    def config(self):
        modules = MODULES
        lines = [
            'ServerRoot "%s"' % self.top,
            "ServerName 127.0.0.1",
            "Listen 127.0.0.1:%d" % self.port,
            'PidFile "%s/apache.pid"' % self.top,
            'ErrorLog "%s/error.log"' % self.top,
            "LogLevel warn",
            "Mutex file:%s default" % self.top,
            "LoadModule mpm_prefork_module %s/mod_mpm_prefork.so" % modules,
            "LoadModule authz_core_module %s/mod_authz_core.so" % modules,
            "LoadModule mime_module %s/mod_mime.so" % modules,
            "LoadModule dir_module %s/mod_dir.so" % modules,
            "LoadModule php_module %s" % sorted(glob.glob(os.path.join(modules, "libphp*.so")))[-1],
            "User %s" % self.user,
            "Group %s" % self.group,
            "StartServers 2",
            "MinSpareServers 1",
            "MaxSpareServers 4",
            "MaxRequestWorkers 16",
            "Timeout 30",
            "TypesConfig /etc/mime.types",
            'DocumentRoot "%s"' % self.root,
            "DirectoryIndex index.php index.htm index.html",
            '<Directory "/">',
            "    Require all denied",
            "    AllowOverride None",
            "</Directory>",
            '<Directory "%s">' % self.root,
            "    Require all granted",
            "</Directory>",
            '<FilesMatch "\\.php$">',
            "    SetHandler application/x-httpd-php",
            "</FilesMatch>",
            # As Debian's apache2.conf has it: no .htaccess, .htpasswd or temporary .htpq-... file is served.
            '<FilesMatch "^\\.ht">',
            "    Require all denied",
            "</FilesMatch>",
            "php_admin_value error_log %s" % php_quote(os.path.join(self.top, "php.log")),
            "php_admin_flag display_errors off",
        ]
        for name, value in self.php_admin.items():
            if name not in PHP_INI_ONLY:
                lines.append("php_admin_value %s %s" % (name, php_quote(value)))
        if any(name in PHP_INI_ONLY for name in self.php_admin):
            lines.append('PHPIniDir "%s"' % self.top)
        for folder in self.php_off:
            # As a host without PHP for that folder: the handler is gone, the file is static.
            lines += ['<Directory "%s">' % os.path.join(self.root, folder),
                      '    <FilesMatch "\\.php$">', "        SetHandler none", "    </FilesMatch>",
                      "</Directory>"]
        return "\n".join(lines) + "\n"

    def start(self, timeout=20):
        reason = missing()
        if reason:
            raise Unavailable(reason)
        self.top = tempfile.mkdtemp(prefix="pq-apache-")
        os.chmod(self.top, 0o755)
        self.port = self.port or free_port()  # a restart keeps its address
        ini = [(n, v) for n, v in self.php_admin.items() if n in PHP_INI_ONLY]
        if ini:
            system = sorted(glob.glob("/etc/php/*/apache2/php.ini"))
            text = open(system[-1]).read() if system else ""
            with open(os.path.join(self.top, "php.ini"), "w") as f:
                f.write(text + "\n" + "".join("%s = %s\n" % (n, php_quote(v)) for n, v in ini))
        conf = os.path.join(self.top, "apache.conf")
        with open(conf, "w") as f:
            f.write(self.config())
        # PHP's log belongs to the user PHP runs as.
        log = os.path.join(self.top, "php.log")
        open(log, "a").close()
        shutil.chown(log, self.user, self.group)
        env = dict(os.environ, APACHE_LOCK_DIR=self.top, APACHE_RUN_DIR=self.top, APACHE_LOG_DIR=self.top)
        self.proc = subprocess.Popen([APACHE, "-f", conf, "-DFOREGROUND"], env=env, stdin=subprocess.DEVNULL,
                                     stdout=open(os.path.join(self.top, "stdout.log"), "w"),
                                     stderr=subprocess.STDOUT, start_new_session=True)
        self.url = "http://127.0.0.1:%d" % self.port
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.proc.poll() is not None:
                break
            try:
                urllib.request.urlopen(self.url + "/", timeout=2).read()
                return self
            except urllib.error.HTTPError:
                return self  # answering, even if with 403/404
            except OSError:
                time.sleep(0.1)
        text = self.logs()
        self.stop()
        raise RuntimeError("Apache did not start:\n" + text)

    def logs(self):
        out = ""
        for name in ("stdout.log", "error.log", "php.log"):
            path = os.path.join(self.top or "/nonexistent", name)
            if os.path.exists(path):
                out += "--- %s\n%s" % (name, open(path, errors="replace").read()[-3000:])
        return out

    def stop(self):
        if self.proc and self.proc.poll() is None:
            # SIGTERM to the parent stops its children too; the session is the fallback.
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(15)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait(5)
        self.proc = None
        if self.top:
            shutil.rmtree(self.top, ignore_errors=True)
            self.top = None

    def restart(self, **changes):
        """The same site at the same address with other host settings (php_admin, php_off)."""
        self.stop()
        for name, value in changes.items():
            setattr(self, name, value)
        return self.start()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
