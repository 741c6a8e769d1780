"""Two busy loops beside a measurement, as on a user's machine where other programs take the cores."""
import contextlib
import subprocess
import sys


@contextlib.contextmanager
def busy_loops(count=2):
    loops = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]
    try:
        yield
    finally:
        for p in loops:
            p.kill()
            p.wait()
