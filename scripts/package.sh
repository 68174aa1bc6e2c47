#!/bin/bash
# Builds what a school is handed: dist/学籍照片采集/ with the program (one
# .exe, everything inside, the 32-bit build that runs on every Windows PC a
# school has), the blank template 数据模板.xls and the guide
# 使用说明.html with fresh screenshots of the program, and
# dist/学籍照片采集.zip of that folder. Then tries the package: the .exe
# copied alone into a fresh Chinese-named folder with a filled copy of
# the template must import, save and pack under 32-bit Wine in the guest
# of the 32-bit lane (guest32.sh).
set -euo pipefail
source "$(dirname "$0")/common.sh"
NAME="学籍照片采集"
DIST="$ROOT/dist"
OUT="$DIST/$NAME"

# LibreOffice fills a copy of the template for the trial.
"$ROOT/scripts/setup.sh" libreoffice-calc-nogui
"$ROOT/scripts/build.sh" >/dev/null
cmake --build "$WIN_BUILD" --target guide_shots >/dev/null
cmake --build "$WIN32_BUILD" --target xjzp package_trial >/dev/null

rm -rf "$DIST"
mkdir -p "$OUT"
# The 32-bit build without its debugging information: 32-bit Windows 7
# starts no 64-bit program.
i686-w64-mingw32-strip -o "$OUT/xjzp.exe" "$WIN32_BUILD/src/xjzp.exe"
cp "$ROOT/assets/template/数据模板.xls" "$OUT/"
"$ROOT/scripts/licences.sh" "$OUT/许可.txt"
cp "$ROOT/docs/guide/使用说明.html" "$OUT/"
"$ROOT/scripts/guide_shots.sh" "$OUT/使用说明图片"

# Chinese Windows before 10 reads zip entry names in the system code page
# (GBK) and ignores the UTF-8 flag, so the names are written in GBK.
python3 - "$DIST" "$NAME" <<'PY'
import os, sys, zipfile


class GbkName(zipfile.ZipInfo):
    def _encodeFilenameFlags(self):  # zipfile would write UTF-8 and set its flag
        return self.filename.encode("gbk"), self.flag_bits


dist, name = sys.argv[1], sys.argv[2]
archive = os.path.join(dist, name + ".zip")
written = []
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
    for folder, dirs, files in os.walk(os.path.join(dist, name)):
        dirs.sort()
        for f in sorted(files):
            path = os.path.join(folder, f)
            info = GbkName(os.path.relpath(path, dist).replace(os.sep, "/"),
                           zipfile.ZipInfo.from_file(path).date_time)
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as data:
                z.writestr(info, data.read())
            written.append(info.filename)
# Read back as a GBK reader does: same names, no UTF-8 flag, intact data.
with zipfile.ZipFile(archive, metadata_encoding="gbk") as z:
    entries = z.infolist()
    if (sorted(i.filename for i in entries) != sorted(written) or any(i.flag_bits & 0x800 for i in entries)
            or z.testzip() is not None):
        sys.exit("package: %s does not read back as written" % archive)
PY

# The trial, with a class of five filled into the shipped template, in the
# guest, which sees only the project's folder.
trial="$(mktemp -d "$BUILD/package-trial.XXXXXX")"
trap 'rm -rf "$trial"' EXIT
"$ROOT/tools/package/fill_template.py" "$OUT/数据模板.xls" "$trial/filled.xls" 5
"$ROOT/scripts/guest32.sh" run scripts/wine-run.sh "$WIN32_BUILD/tools/package_trial.exe" "Z:$OUT/xjzp.exe" \
  "Z:$trial/filled.xls" "Z:$ROOT/assets/samples/sample_b.jpg" 5

echo "package: $OUT"
echo "package: $DIST/$NAME.zip"
