#!/usr/bin/env bash
# Regenerates the committed icons in resources/icons/ and resources/hicolor/ from the Oxygen
# icon theme (Debian package oxygen-icon-theme, LGPL-3+) and builds the wide logo with
# ImageMagick.
# Only needed when the icons change; the build uses the committed PNGs.
set -euo pipefail
cd "$(dirname "$0")"
theme=/usr/share/icons/oxygen/base
out=icons
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
[ -d "$theme" ] || { echo "oxygen-icon-theme is not installed" >&2; exit 1; }
mkdir -p "$out"

# Largest picture of the theme up to 64 px (the theme ships 48 px for most actions).
source_of() {
    local size
    for size in 64x64 48x48; do
        if [ -f "$theme/$size/$1.png" ]; then
            echo "$theme/$size/$1.png"
            return
        fi
    done
    echo "missing icon $1" >&2
    exit 1
}

# Plain copies, stripped of metadata so that the files are reproducible.
plain() { # target name, theme icon
    convert "$(source_of "$2")" -strip "$out/$1.png"
}

plain ok actions/dialog-ok-apply
plain error status/dialog-error
plain time apps/clock
plain key status/dialog-password
plain lock status/object-locked
plain load actions/document-open
plain write actions/document-save
plain delete actions/edit-delete
plain rights actions/user-properties
plain unify actions/svn-commit
plain pdf mimetypes/application-pdf
plain settings actions/configure
plain Groups-Meeting-Dark apps/system-users
plain calendar actions/view-calendar
plain log mimetypes/text-x-log
plain browser apps/internet-web-browser
plain refresh actions/view-refresh
plain alert status/dialog-warning
plain cross actions/window-close
plain question2 categories/system-help
plain chgpass apps/preferences-desktop-user-password
plain folder-shared-connect places/folder-remote
plain orvalis apps/office-address-book
plain bulb actions/help-hint

# The safe: the theme's vault picture, scaled down from its 256 px original.
convert "$theme/256x256/apps/timevault.png" -filter Lanczos -resize 64x64 -strip "$out/safe.png"

# Row state "not known yet": the help question mark, turned amber.
convert "$(source_of categories/system-help)" -modulate 100,120,6 -strip "$out/question.png"

# Information: the theme's exclamation mark emblem, turned blue.
convert "$(source_of emblems/emblem-important)" -modulate 100,100,35 -strip \
    "$out/exclamation-mark-blue-icon.png"

# A bunch of keys: the key twice, the second one mirrored behind the first.
key=$(source_of status/dialog-password)
convert -size 64x64 xc:none \
    \( "$key" -resize 52x52 -flop \) -geometry +12+2 -composite \
    \( "$key" -resize 52x52 \) -geometry +0+10 -composite \
    -strip "$out/keys.png"

# The wide logo on a transparent background: the safe and the product name.
convert -size 380x96 xc:none \
    \( "$theme/256x256/apps/timevault.png" -filter Lanczos -resize 88x88 \) -geometry +4+4 \
    -composite \
    -font "$font" -pointsize 38 -fill '#22384f' -annotate +100+52 'Lockwarden' \
    -font "$font" -pointsize 25 -fill '#4a7bb0' -annotate +102+84 'Studio' \
    -trim +repage -bordercolor none -border 4 -strip "$out/Lock_Warden_lang_TL_trans.png"

# The application icon for the desktop's hicolor theme: the vault at every usual size (the
# theme has it at 256 px only, so there is no scalable version).
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "hicolor/${size}x${size}/apps"
    convert "$theme/256x256/apps/timevault.png" -filter Lanczos -resize "${size}x${size}" -strip \
        "hicolor/${size}x${size}/apps/lockwarden-studio.png"
done

echo "icons written to $out/ and hicolor/"
