# kx_setup.sh: installs the Debian packages Kavorex needs, only those that are missing.
# Sourced by run.sh, test.sh and fuzz/build.sh.
# python3 runs the tests' independent readers of the library and export files.
# dpkg-dev and file let CPack compute the Debian package's dependencies; desktop-file-utils,
# appstream and shared-mime-info validate the desktop entries, AppStream data and MIME type.

# Installs those of the packages named as arguments that are not installed yet.
kx_install_missing() {
    kx_missing=""
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || kx_missing="$kx_missing $p"
    done
    if [ -n "$kx_missing" ]; then
        echo "Installing:$kx_missing"
        sudo_cmd=""
        [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
        $sudo_cmd apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq $kx_missing
    fi
}

kx_install_missing build-essential cmake ninja-build qt6-base-dev libarchive-dev liblzma-dev libxxhash-dev xvfb xauth python3
kx_install_missing dpkg-dev file desktop-file-utils appstream shared-mime-info
# Qt's own texts (standard buttons, file dialogs) in the language the user chose.
kx_install_missing qt6-translations-l10n
# The shared catalogue (PostgreSQL client library; the server and pg_trgm for the tests' own cluster).
kx_install_missing libpq-dev postgresql-15 postgresql-contrib
# Readers of video, other containers and documents.
kx_install_missing libmediainfo-dev qt6-pdf-dev
# Photos: camera data and embedded previews, the thumbnail store, and Qt's WebP and TIFF decoders.
kx_install_missing libexiv2-dev libsqlite3-dev qt6-image-formats-plugins
# The tests make their audio and video files with ffmpeg and check them against ffprobe.
kx_install_missing ffmpeg
# The catalogue as a folder: libfuse3 to build, fuse3 (fusermount3) to mount and unmount in tests.
kx_install_missing fuse3 libfuse3-dev
