# Runs a viewer on a pseudo-terminal of 80 x 25 and gives it its page keys in
# ping-pong, as stream_bench does: one space once the viewer sleeps with all
# its output read, none again until it has written. Two seconds after the
# viewer has read the file to its end, Esc ends it. Prints the page keys and
# the viewer's CPU time (user and system) and the stream's time to the file's
# end (seen every 50 ms) on stderr.
#
# Usage: page_keys.py FILE COMMAND...
import os, pty, sys, time, fcntl, termios, struct, select
fname = sys.argv[1]; cmd = sys.argv[2:]
pid, fd = pty.fork()
if pid == 0:
    os.execvp(cmd[0], cmd)
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
os.set_blocking(fd, False)
size = os.path.getsize(fname)
stat = os.open(f"/proc/{pid}/stat", os.O_RDONLY)
def drain():
    got = False
    while True:
        try:
            b = os.read(fd, 65536)
        except (BlockingIOError, OSError):
            return got
        if not b: return got
        got = True
def sleeping():
    s = os.pread(stat, 512, 0).decode(errors="replace")
    return s[s.rindex(")") + 2] == "S"
def pos():
    for f in os.listdir(f"/proc/{pid}/fd"):
        try:
            if os.readlink(f"/proc/{pid}/fd/{f}").endswith(os.path.basename(fname)):
                return int(open(f"/proc/{pid}/fdinfo/{f}").read().split()[1])
        except OSError: pass
    return -1
answered = False; spaces = 0; last = 0; done_at = None; started = time.time()
while True:
    if drain(): answered = False
    if not answered and sleeping() and not drain():
        os.write(fd, b" "); answered = True; spaces += 1
    select.select([fd], [], [], 0.0005)
    now = time.time()
    if done_at is None and now - last > 0.05:
        last = now
        if pos() >= size: done_at = now
    if done_at is not None and now - done_at > 2.0: break
os.write(fd, b"\x1b")
while True:
    drain()
    r, status, usage = os.wait4(pid, os.WNOHANG)
    if r: break
    time.sleep(0.01)
print("page keys", spaces, "exit status", status, "cpu %.3f s" % (usage.ru_utime + usage.ru_stime),
      "stream %.3f s" % (done_at - started), "user %.3f s system %.3f s" % (usage.ru_utime, usage.ru_stime),
      file=sys.stderr)
