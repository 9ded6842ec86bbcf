#!/usr/bin/env python3
"""The ctest test example_trader: runs examples/trader.py against a vorn-host of its own on a free loopback
port (vorn-host --port) and passes only when the example exits 0 and the host, stopped with SIGTERM, exits 0
too."""
import argparse
import os
import signal
import socket
import subprocess
import sys
import tempfile
import threading

START_SECONDS = 60  # a sanitizer build on a loaded machine is slow to load the plug-in
EXAMPLE_SECONDS = 180
STOP_SECONDS = 60
LISTENING_TEXT = "vorn-host: listening on "  # vorn-host's line once the plug-in listens


def free_loopback_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class HostOutput:
    """Collects vorn-host's standard error on a thread of its own and notes when it says it listens."""

    def __init__(self, stream):
        self.lines = []
        self.listening = False
        self.changed = threading.Condition()
        self.ended = False
        self.reader = threading.Thread(target=self.read, args=(stream,), daemon=True)
        self.reader.start()

    def read(self, stream):
        for line in stream:
            with self.changed:
                self.lines.append(line.rstrip("\n"))
                self.listening = self.listening or LISTENING_TEXT in line
                self.changed.notify_all()
        with self.changed:
            self.ended = True
            self.changed.notify_all()

    def wait_listening(self, seconds):
        with self.changed:
            self.changed.wait_for(lambda: self.listening or self.ended, seconds)
            return self.listening

    def text(self):
        with self.changed:
            return "\n".join(self.lines)


def stop(host):
    if host.poll() is None:
        host.send_signal(signal.SIGTERM)
    try:
        return host.wait(STOP_SECONDS)
    except subprocess.TimeoutExpired:
        host.kill()
        host.wait()
        return "killed: it did not stop within the time"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", required=True, help="the vorn-host program")
    parser.add_argument("--plugin", required=True, help="the plug-in library")
    parser.add_argument("--example", required=True, help="examples/trader.py")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="vorn-example-") as folder:
        port = free_loopback_port()
        command = [args.host, "--plugin", args.plugin, "--port", str(port)]
        # The plug-in's API log goes to the temporary folder, not to the user's.
        environment = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "xdg"))
        print("starting", " ".join(command), flush=True)
        host = subprocess.Popen(command, stdin=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                env=environment)
        output = HostOutput(host.stderr)
        example = None
        try:
            if output.wait_listening(START_SECONDS):
                example = subprocess.run([sys.executable, args.example, "--port", str(port)],
                                         timeout=EXAMPLE_SECONDS).returncode
        except subprocess.TimeoutExpired:
            example = f"timed out after {EXAMPLE_SECONDS} s"
        finally:
            status = stop(host)
            output.reader.join(STOP_SECONDS)
        if example == 0 and status == 0:
            print("example_trader: the example and vorn-host both ended with 0")
            return 0
        print(f"example_trader FAILED: example {'never ran' if example is None else example},"
              f" vorn-host {status}; vorn-host's output:\n{output.text()}")
        return 1


if __name__ == "__main__":
    sys.exit(main())
