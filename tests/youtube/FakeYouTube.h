#pragma once
// A fake yt-dlp that plays the YouTube service from files in a scenario folder:
//   info.json       printed for "-J" (info.fail: its text on standard error, exit 1;
//                   info.hang: waits until stopped)
//   <key>.src       the file a download copies to its "-o" path (key: video, single, audio)
//   <key>.fail      its text on standard error, exit 1
//   <key>.refuse    how many more runs are refused with HTTP 403 (after writing a partial file)
//   <key>.hang      waits until stopped, after writing a partial file
// Every download adds its format expression to formats.log and touches <key>.started.
#include <memory>
#include <string>

#include "YTDLPSupport.h"

namespace velmorant::test {

struct FakeYouTube {
    ToolTree tree;
    std::filesystem::path scenario;
    std::shared_ptr<YTDLP> tool;

    FakeYouTube() : scenario(tree.path("scenario")) {
        std::filesystem::create_directories(scenario);
        const std::string s = "'" + scenario.string() + "'";
        tree.fakeTool(tree.config.candidates[2], "2025.01.01", 0,
                      "dir=" + s + R"SH(
fmt=''; out=''; json=0; prev=''
for a in "$@"; do
  case "$prev" in -f) fmt="$a";; -o) out="$a";; esac
  [ "$a" = "-J" ] && json=1
  prev="$a"
done
if [ $json = 1 ]; then
  [ -f "$dir/info.fail" ] && { cat "$dir/info.fail" >&2; exit 1; }
  [ -f "$dir/info.hang" ] && { touch "$dir/info.started"; sleep 30; }
  cat "$dir/info.json"; exit 0
fi
case "$fmt" in bv\**) key=video;; best*) key=single;; ba*) key=audio;; *) key=other;; esac
echo "$fmt" >> "$dir/formats.log"
touch "$dir/$key.started"
if [ -f "$dir/$key.refuse" ]; then
  n=$(cat "$dir/$key.refuse")
  if [ "$n" -gt 0 ]; then
    echo $((n-1)) > "$dir/$key.refuse"; echo partial > "$out"
    echo "ERROR: unable to download video data: HTTP Error 403: Forbidden" >&2; exit 1
  fi
fi
[ -f "$dir/$key.fail" ] && { cat "$dir/$key.fail" >&2; exit 1; }
if [ -f "$dir/$key.hang" ]; then echo partial > "$out"; sleep 30; fi
echo "[download]  50.0% of 1.00MiB at 1.00MiB/s ETA 00:01"
[ -f "$dir/$key.src" ] && cp "$(cat "$dir/$key.src")" "$out"
echo "[download] 100% of 1.00MiB"
exit 0)SH");
        tool = std::make_shared<YTDLP>(tree.config);
    }

    void set(const std::string& name, const std::string& text) const { writeText(scenario / name, text); }
    bool has(const std::string& name) const { return std::filesystem::exists(scenario / name); }
    std::string formats() const { return readText(scenario / "formats.log"); }
};

}  // namespace velmorant::test
