#!/usr/bin/python3
"""The web build's copy of the game's files, made small for a phone's first visit.

    scripts/web-assets.py --assets assets --fonts /usr/share/fonts/truetype/dejavu --sources src --out DIR

Writes DIR/assets (the assets as the browser loads them) and DIR/fonts (the two DejaVu fonts the
texts use, with their licence), and leaves the source tree alone:
- sounds: each WAV becomes Ogg Vorbis (oggenc, Debian's vorbis-tools), which the game already
  decodes for its music, wherever that is smaller; the level and UI files then name the .ogg;
- SVG pictures: comments and the white space between tags dropped (nothing inside a tag changes);
- level and UI files: their whole-line comments and indentation dropped;
- fonts: cut down (pyftsubset, Debian's fonttools) to the characters of every level and UI file,
  every string in the game's code, and all of printable ASCII (digits and whatever the code
  composes), then checked: every one of those characters that DejaVu draws is in the subset.

Debian's python3 (it has fonttools); exits non-zero with one line naming what failed.
"""
import argparse
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

FONTS = ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf")
LICENCE = "/usr/share/doc/fonts-dejavu-core/copyright"


def fail(message):
    print(f"web-assets: {message}", file=sys.stderr)
    sys.exit(1)


def minify_svg(text):
    text = re.sub(r"<!--.*?-->", "", text, flags=re.S)
    text = re.sub(r">\s+<", "><", text)
    return text.strip() + "\n"


def minify_json(text):
    # The game's JSON reader takes // comments; a JSON string never spans lines, so a line that
    # starts with // is a comment whatever it holds.
    lines = [line.strip() for line in text.splitlines()]
    return "\n".join(line for line in lines if line and not line.startswith("//")) + "\n"


def gzip_size(data):
    return len(gzip.compress(data, 9))


def convert_sounds(out_assets, log):
    """Ogg Vorbis for every WAV where it is smaller than the WAV would be gzipped."""
    renamed = {}
    for root, _, files in os.walk(out_assets):
        for name in sorted(files):
            if not name.endswith(".wav"):
                continue
            wav = os.path.join(root, name)
            ogg = wav[:-4] + ".ogg"
            if os.path.exists(ogg):
                fail(f"{ogg} already exists beside {wav}")
            result = subprocess.run(["oggenc", "-Q", "-q", "2", "-o", ogg, wav], capture_output=True, text=True)
            if result.returncode != 0 or not os.path.exists(ogg):
                fail(f"oggenc could not convert {wav}: {result.stderr.strip()}")
            with open(wav, "rb") as f:
                wav_bytes = f.read()
            if os.path.getsize(ogg) < gzip_size(wav_bytes):
                os.remove(wav)
                rel = os.path.relpath(wav, out_assets).replace(os.sep, "/")
                renamed[rel] = rel[:-4] + ".ogg"
                log.append(f"{rel}: {len(wav_bytes)} -> {os.path.getsize(ogg)} bytes as Ogg Vorbis")
            else:
                os.remove(ogg)
    return renamed


def rename_references(out_assets, renamed):
    """Points the level and UI files at the converted sounds; a reference left behind fails."""
    if not renamed:
        return
    pattern = re.compile(r'"(' + "|".join(re.escape(k) for k in renamed) + r')"')
    for root, _, files in os.walk(out_assets):
        for name in files:
            if not name.endswith(".json"):
                continue
            path = os.path.join(root, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            new = pattern.sub(lambda m: '"' + renamed[m.group(1)] + '"', text)
            if new != text:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(new)
    for root, _, files in os.walk(out_assets):
        for name in files:
            if name.endswith(".json"):
                with open(os.path.join(root, name), encoding="utf-8") as f:
                    left = re.findall(r'"([^"]+\.wav)"', f.read())
                for ref in left:
                    if ref in renamed:
                        fail(f"{name} still names {ref} after its conversion")


def characters_drawn(assets, sources):
    """Every character of the level and UI files and of the game's code, and printable ASCII."""
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for top, suffixes in ((assets, (".json",)), (sources, (".cpp", ".h"))):
        for root, _, files in os.walk(top):
            for name in files:
                if name.endswith(suffixes):
                    with open(os.path.join(root, name), encoding="utf-8") as f:
                        chars.update(c for c in f.read() if ord(c) >= 0x20)
    # Characters the code composes by escape rather than spells out.
    chars.update("\u2026\u00b7\u2013\u2014\u00d7")
    return chars


def subset_fonts(fonts, out_fonts, chars, log):
    from fontTools.ttLib import TTFont

    os.makedirs(out_fonts, exist_ok=True)
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False, encoding="utf-8") as f:
        f.write("".join(sorted(chars)))
        text_file = f.name
    try:
        for name in FONTS:
            source = os.path.join(fonts, name)
            if not os.path.exists(source):
                fail(f"{source} is missing: install fonts-dejavu-core")
            target = os.path.join(out_fonts, name)
            # Outlines, hinting, kerning and names as they are: the subset draws as the whole font.
            result = subprocess.run(["pyftsubset", source, f"--text-file={text_file}", f"--output-file={target}",
                                     "--layout-features=*", "--name-IDs=*", "--name-languages=*", "--name-legacy",
                                     "--notdef-outline", "--legacy-kern", "--hinting"],
                                    capture_output=True, text=True)
            if result.returncode != 0:
                fail(f"pyftsubset could not cut down {source}: {result.stderr.strip()}")
            whole = TTFont(source).getBestCmap()
            cut = TTFont(target).getBestCmap()
            missing = sorted(c for c in chars if ord(c) in whole and ord(c) not in cut)
            if missing:
                fail(f"the subset of {name} lacks " + " ".join(f"U+{ord(c):04X}" for c in missing))
            drawn_nowhere = sorted(c for c in chars if ord(c) not in whole and not c.isspace())
            log.append(f"{name}: {os.path.getsize(source)} -> {os.path.getsize(target)} bytes, "
                       f"{len(cut)} characters" +
                       (f" (DejaVu has none of {''.join(drawn_nowhere)!r}: the desktop draws none either)"
                        if drawn_nowhere else ""))
    finally:
        os.unlink(text_file)
    if not os.path.exists(LICENCE):
        fail(f"{LICENCE} is missing: install fonts-dejavu-core")
    shutil.copyfile(LICENCE, os.path.join(out_fonts, "LICENSE"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", required=True)
    parser.add_argument("--fonts", required=True)
    parser.add_argument("--sources", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    for tool in ("oggenc", "pyftsubset"):
        if not shutil.which(tool):
            fail(f"'{tool}' is missing: run ./scripts/setup-web.sh")
    out = os.path.abspath(args.out)
    staging = out + ".tmp"
    shutil.rmtree(staging, ignore_errors=True)
    out_assets = os.path.join(staging, "assets")
    shutil.copytree(args.assets, out_assets, ignore=shutil.ignore_patterns("*.md"))
    log = []
    renamed = convert_sounds(out_assets, log)
    rename_references(out_assets, renamed)
    for root, _, files in os.walk(out_assets):
        for name in files:
            path = os.path.join(root, name)
            minify = minify_svg if name.endswith(".svg") else minify_json if name.endswith(".json") else None
            if minify:
                with open(path, encoding="utf-8") as f:
                    text = minify(f.read())
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
    subset_fonts(args.fonts, os.path.join(staging, "fonts"), characters_drawn(args.assets, args.sources), log)
    # Whole or not at all: the build's copy is replaced only once every step has worked.
    shutil.rmtree(out, ignore_errors=True)
    os.rename(staging, out)
    for line in log:
        print(f"web-assets: {line}")


if __name__ == "__main__":
    main()
