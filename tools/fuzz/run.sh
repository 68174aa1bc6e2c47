#!/bin/bash
# Builds a fuzz target with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it seeded with the fixtures.
# Usage: tools/fuzz/run.sh picture|heif|webp|workbook|ooxml|ods|xml2003|html|delimited|zipparts|pe|bulletin|zipnames [SECONDS]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
TARGET="${1:?target: picture, heif, webp, workbook, ooxml, ods, xml2003, html, delimited, zipparts, pe, bulletin or zipnames}"
SECONDS_TO_RUN="${2:-600}"
OUT="$ROOT/build/fuzz"
mkdir -p "$OUT/corpus-$TARGET"
FLAGS=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I"$ROOT/src")
case "$TARGET" in
  picture)
    SOURCES=(src/photo/picture.cpp src/photo/picture_jpeg.cpp src/photo/picture_png.cpp src/photo/picture_gif.cpp
             src/photo/picture_bmp.cpp src/photo/picture_pcx.cpp src/photo/picture_heif.cpp src/photo/picture_webp.cpp
             src/photo/crop_canvas.cpp src/photo/scaled_picture.cpp src/photo/pixel_canvas.cpp src/photo/picture_turn.cpp
             src/base/file_io.cpp src/base/file_io_posix.cpp)
    LIBS=(-ljpeg -lpng -lgif -lz $(pkg-config --libs libheif libwebp))
    SEEDS="$ROOT/tests/fixtures/pictures"
    ;;
  heif|webp)  # Debian's libheif, libde265 and libwebp, the versions the program carries
    SOURCES=(src/photo/picture_$TARGET.cpp src/photo/picture_jpeg.cpp src/photo/picture.cpp src/photo/picture_png.cpp
             src/photo/picture_gif.cpp src/photo/picture_bmp.cpp src/photo/picture_pcx.cpp
             src/photo/picture_$([ "$TARGET" = heif ] && echo webp || echo heif).cpp
             src/base/file_io.cpp src/base/file_io_posix.cpp)
    LIBS=(-ljpeg -lpng -lgif -lz $(pkg-config --libs libheif libwebp))
    SEEDS="$OUT/seeds-$TARGET"
    mkdir -p "$SEEDS"
    if [ "$TARGET" = heif ]; then
      cp "$ROOT"/tests/fixtures/pictures/*.heic "$ROOT"/tests/fixtures/pictures/*.heif "$SEEDS/"
    else
      # Not the picture above the pixel limit: each run of it takes seconds.
      find "$ROOT"/tests/fixtures/pictures -name '*.webp' ! -name 'big_*' -exec cp -t "$SEEDS/" {} +
    fi
    cp "$ROOT"/tests/fixtures/pictures/fuzz_"$TARGET"_* "$SEEDS/" 2>/dev/null || true
    ;;
  workbook|ooxml|ods|xml2003|html|delimited|zipparts)
    SOURCES=(src/roster/workbook/*.cpp src/roster/cell_text_core.cpp src/base/gbk.cpp src/base/gbk_iconv.cpp)
    LIBS=(-lxml2 -lminizip -lz)
    FLAGS+=(-I/usr/include/libxml2)
    SEEDS="$ROOT/tests/fixtures/workbooks"
    case "$TARGET" in
      ooxml|ods)  # the XML parts of the fixtures, as the targets take them
        SEEDS="$OUT/seeds-$TARGET"
        mkdir -p "$SEEDS"
        python3 - "$ROOT/tests/fixtures/workbooks" "$SEEDS" "$TARGET" <<'PY'
import glob, os, sys, zipfile
src, out, target = sys.argv[1:]
for path in glob.glob(os.path.join(src, "*.xlsx" if target == "ooxml" else "*.ods")):
    try:
        z = zipfile.ZipFile(path)
        names = ["xl/workbook.xml", "xl/sharedStrings.xml", "xl/styles.xml", "xl/worksheets/sheet1.xml"]
        parts = [z.read(n) if n in z.namelist() else b"" for n in names] if target == "ooxml" else [z.read("content.xml")]
    except Exception:
        continue
    with open(os.path.join(out, os.path.basename(path)), "wb") as f:
        f.write(b"\0".join(parts))
PY
        ;;
    esac
    ;;
  pe)
    SOURCES=(src/embedded/pe_image.cpp)
    LIBS=()
    SEEDS="$ROOT/build/win64/tests/win32/dlls"  # the loader's test DLLs, built by scripts/build.sh
    ;;
  bulletin)
    c++ -std=c++20 -O1 -o "$OUT/gb2312_table_gen" "$ROOT/tools/gen/gb2312_table_gen.cpp"
    "$OUT/gb2312_table_gen" "$OUT/gb2312_table.cpp"
    SOURCES=(src/bulletin/bulletin.cpp src/bulletin/gb2312.cpp src/bulletin/url.cpp src/base/text.cpp
             "$OUT/gb2312_table.cpp")
    LIBS=()
    SEEDS="$ROOT/tools/bulletin"
    ;;
  zipnames)
    SOURCES=(components/zip/zip_names.cpp src/base/text.cpp src/base/gbk.cpp src/base/gbk_iconv.cpp)
    LIBS=(-lz)
    FLAGS+=(-I"$ROOT/components/zip")
    SEEDS="$ROOT/tools/fuzz"  # any text will do
    ;;
  *) echo "unknown target $TARGET" >&2; exit 1 ;;
esac
(cd "$ROOT" && clang++ "${FLAGS[@]}" "tools/fuzz/${TARGET}_fuzz.cpp" "${SOURCES[@]}" ${LIBS[@]+"${LIBS[@]}"} -o "$OUT/$TARGET-fuzz")
cd "$OUT"
"./$TARGET-fuzz" -max_total_time="$SECONDS_TO_RUN" -rss_limit_mb=4096 -max_len=65536 "corpus-$TARGET" "$SEEDS"
