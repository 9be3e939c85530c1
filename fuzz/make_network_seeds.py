#!/usr/bin/env python3
"""Writes the seed corpus of the network fuzz targets from what real peers send on 127.0.0.1:

    fuzz/make_network_seeds.py fuzz/corpus

- ffmpeg: a short H.264 + AAC transport stream (ts_demux), its access units in Annex B form
  (h264), its sound as ADTS (adts), a live HLS media playlist and a multivariant playlist of
  two renditions (hls_playlists);
- nginx with its RTMP module, published to by ffmpeg through a relay that records both
  directions: the server's bytes (rtmp_server, rtmp_chunks) and the AMF0 bodies of the command
  messages either side sends (amf0);
- srt-live-transmit as caller and listener, encrypted, through a UDP relay that records every
  datagram: handshakes (srt_packets, srt_listener), the caller's key material
  (srt_key_material), and the sender's data and control packets (srt_receive, srt_packets).

The yt-dlp and release metadata seeds are small hand-written texts of the tools' own shapes.
Each seed is kept small; the fuzzers mutate from there.
"""
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

ROOT = sys.argv[1] if len(sys.argv) > 1 else "fuzz/corpus"


def seed(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data if isinstance(data, bytes) else data.encode())


def free_port(kind=socket.SOCK_STREAM):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run(arguments, **kwargs):
    subprocess.run(arguments, check=True, stdin=subprocess.DEVNULL, **kwargs)


def ffmpeg_seeds(work):
    ts = os.path.join(work, "in.ts")
    run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=96x64:rate=30000/1001",
         "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "0.3", "-c:v", "libx264",
         "-preset", "ultrafast", "-bf", "2", "-g", "4", "-c:a", "aac", "-b:a", "32k", "-f", "mpegts", ts])
    with open(ts, "rb") as f:
        stream = f.read()
    seed("ts_demux", "ffmpeg_h264_aac.ts", b"\x07" + stream[:188 * 60])
    h264 = os.path.join(work, "in.h264")
    run(["ffmpeg", "-v", "error", "-y", "-i", ts, "-c:v", "copy", "-bsf:v", "h264_mp4toannexb", "-frames:v", "3",
         "-f", "h264", h264])
    with open(h264, "rb") as f:
        seed("h264", "ffmpeg_annexb.h264", b"\x03" + f.read())
    adts = os.path.join(work, "in.aac")
    run(["ffmpeg", "-v", "error", "-y", "-i", ts, "-c:a", "copy", "-frames:a", "4", "-f", "adts", adts])
    with open(adts, "rb") as f:
        seed("adts", "ffmpeg.adts", f.read())
    hls = os.path.join(work, "hls")
    os.makedirs(hls)
    run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=96x64:rate=25", "-t", "3",
         "-filter_complex", "[0:v]split=2[a][b];[b]scale=48:32[c]", "-map", "[a]", "-map", "[c]",
         "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-f", "hls", "-hls_time", "1",
         "-hls_list_size", "3", "-hls_flags", "program_date_time+independent_segments",
         "-master_pl_name", "master.m3u8", "-var_stream_map", "v:0 v:1",
         os.path.join(hls, "stream_%v.m3u8")])
    with open(os.path.join(hls, "master.m3u8"), "rb") as f:
        seed("hls_playlists", "ffmpeg_multivariant.m3u8", f.read())
    with open(os.path.join(hls, "stream_0.m3u8"), "rb") as f:
        seed("hls_playlists", "ffmpeg_live_media.m3u8", f.read())
    return stream


class TCPRecorder:
    """Relays one TCP connection to `target` and keeps what each side sent."""

    def __init__(self, target_port):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.target_port = target_port
        self.client, self.server = bytearray(), bytearray()
        self.thread = threading.Thread(target=self.relay, daemon=True)
        self.thread.start()

    def relay(self):
        a, _ = self.listener.accept()
        b = socket.create_connection(("127.0.0.1", self.target_port))
        ends = {a: (b, self.client), b: (a, self.server)}
        deadline = time.time() + 20
        while ends and time.time() < deadline:
            ready, _, _ = select.select(list(ends), [], [], 0.5)
            for s in ready:
                data = s.recv(65536)
                other, record = ends[s]
                if not data:
                    return
                record.extend(data)
                other.sendall(data)


def rtmp_messages(data, chunk_size=128):
    """The command message bodies (types 20) of a chunk stream after the 3073-byte handshake."""
    at, streams, out = 3073, {}, []
    while at < len(data):
        first = data[at]
        fmt, csid = first >> 6, first & 0x3F
        at += 1
        if csid == 0:
            csid, at = data[at] + 64, at + 1
        elif csid == 1:
            csid, at = data[at] + data[at + 1] * 256 + 64, at + 2
        state = streams.setdefault(csid, {"length": 0, "type": 0, "body": bytearray()})
        if fmt <= 2:
            stamp = int.from_bytes(data[at:at + 3], "big")
            at += 3
        if fmt <= 1:
            state["length"] = int.from_bytes(data[at:at + 3], "big")
            state["type"] = data[at + 3]
            at += 4
        if fmt == 0:
            at += 4
        if fmt <= 2 and stamp == 0xFFFFFF:
            at += 4
        take = min(chunk_size, state["length"] - len(state["body"]))
        state["body"].extend(data[at:at + take])
        at += take
        if len(state["body"]) >= state["length"]:
            body = bytes(state["body"])
            state["body"] = bytearray()
            if state["type"] == 1:
                chunk_size = int.from_bytes(body[:4], "big") & 0x7FFFFFFF
            out.append((state["type"], body))
    return out


def rtmp_seeds(work):
    port = free_port()
    records = os.path.join(work, "rtmp")
    os.makedirs(records)
    config = os.path.join(work, "nginx.conf")
    with open(config, "w") as f:
        f.write("load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;\n"
                "daemon off;\nmaster_process off;\n"
                f"pid {work}/nginx.pid;\nerror_log {work}/error.log info;\n"
                "events { worker_connections 16; }\n"
                f"rtmp {{ server {{ listen 127.0.0.1:{port}; chunk_size 4096;\n"
                "  application live { live on; } } }\n")
    nginx = subprocess.Popen(["nginx", "-p", work, "-e", os.path.join(work, "error.log"), "-c", config])
    try:
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", port)).close()
                break
            except OSError:
                time.sleep(0.05)
        relay = TCPRecorder(port)
        run(["ffmpeg", "-v", "error", "-re", "-f", "lavfi", "-i", "testsrc2=size=96x64:rate=25", "-t", "0.5",
             "-c:v", "libx264", "-preset", "ultrafast", "-f", "flv", f"rtmp://127.0.0.1:{relay.port}/live/seed"],
            timeout=30)
        relay.thread.join(5)
    finally:
        nginx.terminate()
        nginx.wait()
    server = bytes(relay.server)
    seed("rtmp_server", "nginx_publish_answers", b"\x40" + server[:8192])
    seed("rtmp_chunks", "nginx_after_handshake", b"\x07" + server[3073:8192])
    seed("rtmp_chunks", "ffmpeg_publish", b"\x07" + bytes(relay.client[3073:4096]))
    for side, data, size in (("nginx", server, 4096), ("ffmpeg", bytes(relay.client), 128)):
        for index, (kind, body) in enumerate(rtmp_messages(data, 128)):
            if kind == 20 and len(body) < 4096:
                seed("amf0", f"{side}_command_{index}", body)
            if kind == 18 and len(body) < 4096:
                seed("amf0", f"{side}_metadata_{index}", body)


def srt_seeds(work, stream):
    listen_port, relay_port = free_port(socket.SOCK_DGRAM), free_port(socket.SOCK_DGRAM)
    passphrase = "seed passphrase 1234"
    relay = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    relay.bind(("127.0.0.1", relay_port))
    upstream = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    upstream.connect(("127.0.0.1", listen_port))
    receiver = subprocess.Popen(["srt-live-transmit", "-q",
                                 f"srt://127.0.0.1:{listen_port}?mode=listener&passphrase={passphrase}&latency=120",
                                 "file://con"], stdout=subprocess.DEVNULL)
    time.sleep(0.3)
    sender = subprocess.Popen(["srt-live-transmit", "-q", "file://con",
                               f"srt://127.0.0.1:{relay_port}?mode=caller&passphrase={passphrase}&latency=120"
                               "&streamid=seed"], stdin=subprocess.PIPE)
    from_caller, from_listener, caller = [], [], None
    start = time.time()
    written = interrupted = False
    while time.time() < start + 4:
        ready, _, _ = select.select([relay, upstream], [], [], 0.05)
        for s in ready:
            if s is relay:
                data, caller = relay.recvfrom(2048)
                from_caller.append(data)
                upstream.send(data)
            else:
                data = upstream.recv(2048)
                from_listener.append(data)
                if caller:
                    relay.sendto(data, caller)
        if not written and len(from_caller) >= 2:
            sender.stdin.write(stream[:188 * 7 * 12])
            sender.stdin.flush()
            written = True
        if not interrupted and time.time() > start + 2.5:
            sender.send_signal(signal.SIGINT)  # ends its connection with a shutdown
            interrupted = True
    for program in (sender, receiver):
        program.kill()
        program.wait()

    def is_control(d):
        return len(d) >= 16 and d[0] & 0x80

    def control_type(d):
        return struct.unpack(">H", d[:2])[0] & 0x7FFF

    handshakes = [d for d in from_caller + from_listener if is_control(d) and control_type(d) == 0]
    for index, d in enumerate(handshakes[:4]):
        seed("srt_packets", f"srt_live_transmit_handshake_{index}", d)
        seed("srt_listener", f"srt_live_transmit_handshake_{index}", b"\x07" + d[16:])
    # The caller's conclusion carries its key material: extension type 3 after the 48 fixed bytes.
    for d in from_caller:
        if is_control(d) and control_type(d) == 0 and len(d) > 64:
            body = d[16 + 48:]
            while len(body) >= 4:
                kind, words = struct.unpack(">HH", body[:4])
                if kind == 3:
                    seed("srt_key_material", "srt_live_transmit_caller", body[4:4 + 4 * words])
                body = body[4 + 4 * words:]
    for kind, name in ((1, "keepalive"), (2, "ack"), (3, "nak"), (5, "shutdown"), (6, "ackack")):
        found = [d for d in from_caller + from_listener if is_control(d) and control_type(d) == kind]
        if found:
            seed("srt_packets", f"srt_live_transmit_{name}", found[0])
    data = [d for d in from_caller if not is_control(d)]
    if data:
        seed("srt_packets", "srt_live_transmit_data", data[0][:64])
    # The receive target's datagrams: each with its 2-byte length, data and ack-acks as sent.
    session = b"".join(struct.pack(">H", len(d)) + d for d in from_caller[-12:])
    seed("srt_receive", "srt_live_transmit_session", session)


def text_seeds():
    seed("ytdlp_output", "live_description.json",
         '{"id":"abc","title":"Live","live_status":"is_live","release_timestamp":1766000000,'
         '"formats":[{"format_id":"95","manifest_url":"https://manifest.example/api/manifest/hls_variant/x.m3u8",'
         '"protocol":"m3u8_native"}],"manifest_url":"https://manifest.example/api/manifest/hls_variant/x.m3u8"}')
    seed("ytdlp_output", "upcoming_description.json",
         '{"id":"abc","live_status":"is_upcoming","release_timestamp":1766003600}')
    seed("ytdlp_output", "playlist.json", '{"_type":"playlist","entries":[]}')
    seed("ytdlp_output", "error_output.txt",
         "ERROR: [youtube] abc: This live event will begin in 2 hours.\n")
    seed("ytdlp_output", "watch_page.html",
         '<html><script>var x = {"hlsManifestUrl":"https:\\/\\/manifest.example\\/hls\\/x.m3u8"};</script></html>')
    seed("release_metadata", "feed.json",
         '{"releases":[{"version":"1.3.0","date":"2026-12-01","notes":["Faster start"]},'
         '{"version":"1.2.1","date":"2026-11-01","notes":[]}]}')
    seed("release_metadata", "checksums.txt",
         "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0  yt-dlp_linux\n"
         "a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf *yt-dlp.exe\n")


def main():
    for program in ("ffmpeg", "nginx", "srt-live-transmit"):
        if not shutil.which(program) and not os.path.exists("/usr/sbin/" + program):
            sys.exit(f"{program} is missing: scripts/setup installs it")
    os.environ["PATH"] += ":/usr/sbin"
    with tempfile.TemporaryDirectory() as work:
        stream = ffmpeg_seeds(work)
        rtmp_seeds(work)
        srt_seeds(work, stream)
    text_seeds()


if __name__ == "__main__":
    main()
