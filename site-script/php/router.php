<?php
// Router for PHP's built-in server (php -S ADDR:PORT -t SITE router.php), for trying the site
// script and for the tests: the files of the site folder, and /pagequill/ to its index.php,
// answering as the reference server does.
$uri = (string)$_SERVER['REQUEST_URI'];
$method = (string)$_SERVER['REQUEST_METHOD'];
// The path as sent, up to the query: parse_url() would read "//a.htm" as a host name.
$path = rawurldecode(explode('?', $uri, 2)[0]);
$root = realpath($_SERVER['DOCUMENT_ROOT']);
$refuse = function (int $status, string $text) {
    http_response_code($status);
    header('Content-Type: text/html; charset=utf-8');
    header('Cache-Control: no-cache');
    echo $text;
    return true;
};
if (strlen($uri) > 8192) return $refuse(414, '@@Address too long@@');
if ($path === '/pagequill' || $path === '/pagequill/' || $path === '/pagequill/index.php') {
    chdir($root . '/pagequill');
    require $root . '/pagequill/index.php';
    return true;
}
if ($method !== 'GET' && $method !== 'HEAD') {
    header('Allow: GET, HEAD');
    return $refuse(405, '<html><body><h1>405 Method Not Allowed</h1></body></html>');
}
if (getenv('PQ_VENDOR_CHECK') && $path === '/check.php') {
    echo '@@ok@@';
    return true;
}
$notFound = fn() => $refuse(404, '<html><body><h1>404 Not Found</h1></body></html>');
if ($path === '' || $path[0] !== '/') return $notFound();
// Never hidden names, anything else under /pagequill/, or a link leading out of the site.
if (preg_match('/[\x00-\x1F\x7F\\\\]/', $path) || preg_match('#(^|/)\.|^/+pagequill(/|$)#', $path)) {
    return $notFound();
}
$real = realpath($root . $path);
if ($real === false || ($real !== $root && strncmp($real, $root . '/', strlen($root) + 1) !== 0)) {
    return $notFound();
}
if (is_dir($real)) {
    if (substr($path, -1) !== '/') {
        $query = strpos($uri, '?') !== false ? substr($uri, strpos($uri, '?')) : '';
        header('Location: ' . explode('?', $uri, 2)[0] . '/' . $query, true, 301);
        return true;
    }
    $page = null;
    foreach (['index.htm', 'index.html'] as $index) {
        if (is_file("$real/$index")) { $page = "$real/$index"; break; }
    }
    if ($page === null) return $notFound();
    $real = realpath($page);
    if ($real === false || strncmp($real, $root . '/', strlen($root) + 1) !== 0) return $notFound();
}
if (!is_file($real)) return $notFound();
$types = ['htm' => 'text/html', 'html' => 'text/html', 'css' => 'text/css', 'js' => 'text/javascript',
          'png' => 'image/png', 'gif' => 'image/gif', 'jpg' => 'image/jpeg', 'jpeg' => 'image/jpeg',
          'svg' => 'image/svg+xml', 'txt' => 'text/plain', 'ico' => 'image/x-icon'];
// No charset added by PHP: the page's own META declaration decides, as with a plain web server.
ini_set('default_charset', '');
$ext = strtolower(pathinfo($real, PATHINFO_EXTENSION));
header('Content-Type: ' . ($types[$ext] ?? 'application/octet-stream'));
header('Cache-Control: no-cache');
readfile($real);
return true;
