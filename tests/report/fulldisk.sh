#!/bin/sh
# Mounts a 64 KiB tmpfs and maps it to a Wine drive letter for the full-disk
# test, or takes both away again.
# usage: fulldisk.sh mount|unmount MOUNT_FOLDER DRIVE_LETTER
# Exit code 77 (skip): the disk cannot be mounted here.
set -u
action=${1:?} folder=${2:?} drive=${3:?}
link="${WINEPREFIX:?the Wine rig is not set up}/dosdevices/$drive:"

case $action in
  mount)
    if [ "$(id -u)" != 0 ]; then
      echo "not root: no tmpfs can be mounted"
      exit 77
    fi
    # A letter that already leads elsewhere belongs to someone else.
    if [ -L "$link" ] && [ "$(readlink "$link")" != "$folder" ]; then
      echo "drive $drive: is taken: $(readlink "$link")"
      exit 1
    fi
    mkdir -p "$folder"
    if ! mountpoint -q "$folder"; then
      mount -t tmpfs -o size=64k,mode=0777 tmpfs "$folder" || { echo "mount failed"; exit 77; }
    fi
    ln -sfn "$folder" "$link"
    # The test finds this file through the drive letter to know the mapping.
    echo "$folder" > "$folder/fulldisk.marker"
    ;;
  unmount)
    if [ -L "$link" ]; then rm -f "$link"; fi
    if mountpoint -q "$folder"; then umount "$folder"; fi
    rmdir "$folder" 2>/dev/null || true
    ;;
  *)
    echo "usage: fulldisk.sh mount|unmount MOUNT_FOLDER DRIVE_LETTER"
    exit 2
    ;;
esac
