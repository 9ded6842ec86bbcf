#!/usr/bin/env python3
"""The ctest test example_trader: runs examples/trader.py against a vorn-host of its own on a free loopback
port and passes only when the example exits 0 and the host, stopped with SIGTERM, exits 0 too.

A vorn-host that has the option --port is given the port that way; an older one gets it from a config.ini
beside a private copy of the plug-in, which is where the plug-in reads its address."""
import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading

START_SECONDS = 60  # a sanitizer build on a loaded machine is slow to load the plug-in
EXAMPLE_SECONDS = 180
STOP_SECONDS = 60
RUNNING_TEXT = " running (seed "  # vorn-host's line once Init has returned, the listener set up


def free_loopback_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class HostOutput:
    """Collects vorn-host's standard error on a thread of its own and notes when it says it runs."""

    def __init__(self, stream):
        self.lines = []
        self.running = False
        self.changed = threading.Condition()
        self.ended = False
        self.reader = threading.Thread(target=self.read, args=(stream,), daemon=True)
        self.reader.start()

    def read(self, stream):
        for line in stream:
            with self.changed:
                self.lines.append(line.rstrip("\n"))
                self.running = self.running or RUNNING_TEXT in line
                self.changed.notify_all()
        with self.changed:
            self.ended = True
            self.changed.notify_all()

    def wait_running(self, seconds):
        with self.changed:
            self.changed.wait_for(lambda: self.running or self.ended, seconds)
            return self.running

    def text(self):
        with self.changed:
            return "\n".join(self.lines)


def host_command(host, plugin, folder, port):
    help_text = subprocess.run([host, "--help"], capture_output=True, text=True, timeout=START_SECONDS)
    if "--port " in help_text.stdout + help_text.stderr:
        return [host, "--plugin", plugin, "--port", str(port)]
    copy = shutil.copy(plugin, folder)
    with open(os.path.join(folder, "config.ini"), "w") as config:
        config.write(f"[selvane]\nport={port}\nip=127.0.0.1\n")
    return [host, "--plugin", copy]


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
        command = host_command(args.host, args.plugin, folder, port)
        # The plug-in's API log goes to the temporary folder, not to the user's.
        environment = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "xdg"))
        print("starting", " ".join(command), flush=True)
        host = subprocess.Popen(command, stdin=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                env=environment)
        output = HostOutput(host.stderr)
        example = None
        try:
            if output.wait_running(START_SECONDS):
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
