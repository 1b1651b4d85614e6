#!/usr/bin/env python3
"""Loopback relay between Travik and recorder-sim for the viewer benchmark.

Forwards every connection from LISTEN_PORT to the simulator's port and notes,
for the recorder-to-client direction, the monotonic time (ns) after each
forwarded chunk that holds the end of a picture (a JPEG end marker, the last
bytes of a frame record) has been handed to the client's socket, with the
connection. It also keeps the first JPEG pictures it sees in the stream
(start to end marker), so that ffplay can show the same pictures.

  relay.py LISTEN_PORT SIM_PORT CHUNK_LOG JPEG_OUT PICTURES
"""
import os
import socket
import sys
import threading
import time


def main():
    listen_port, sim_port = int(sys.argv[1]), int(sys.argv[2])
    chunk_log = open(sys.argv[3], "w", buffering=1)
    jpeg_out = open(sys.argv[4], "wb")
    wanted = int(sys.argv[5])
    log_lock = threading.Lock()
    state = {"connections": 0, "pictures": 0, "pending": bytearray()}

    def keep_pictures(data):
        # Whole pictures only: from a start marker to the next end marker.
        if state["pictures"] >= wanted:
            return
        buf = state["pending"]
        buf += data
        while True:
            start = buf.find(b"\xff\xd8\xff")
            if start < 0:
                del buf[:-2]
                return
            end = buf.find(b"\xff\xd9", start + 3)
            if end < 0:
                del buf[:start]
                return
            jpeg_out.write(buf[start:end + 2])
            state["pictures"] += 1
            del buf[:end + 2]
            if state["pictures"] >= wanted:
                jpeg_out.flush()
                return

    def pump(src, dst, connection, log):
        # Picture ends in this connection: an end marker after a start
        # marker, found across chunk boundaries.
        tail = b""
        inside = False
        try:
            while True:
                data = src.recv(1 << 16)
                if not data:
                    break
                dst.sendall(data)
                if log:
                    now = time.monotonic_ns()
                    scan = tail + data
                    ends = 0
                    at = 0
                    while True:
                        marker = b"\xff\xd9" if inside else b"\xff\xd8\xff"
                        found = scan.find(marker, at)
                        if found < 0:
                            break
                        at = found + len(marker)
                        if inside:
                            ends += 1
                        inside = not inside
                    tail = scan[-2:] if at <= len(scan) - 2 else b""
                    with log_lock:
                        for _ in range(ends):
                            chunk_log.write(f"{now} {connection}\n")
                        keep_pictures(data)
        except OSError:
            pass
        for s in (src, dst):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", listen_port))
    server.listen(16)
    print("relay-ready", flush=True)
    while True:
        client, _ = server.accept()
        upstream = socket.create_connection(("127.0.0.1", sim_port))
        for s in (client, upstream):
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        state["connections"] += 1
        n = state["connections"]
        threading.Thread(target=pump, args=(client, upstream, n, False), daemon=True).start()
        threading.Thread(target=pump, args=(upstream, client, n, True), daemon=True).start()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        os._exit(0)
