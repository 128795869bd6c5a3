#!/bin/sh
# Makes a folder on the Wine C: drive that holds a symbolic link whose target
# does not exist, for the save test; Wine's CreateSymbolicLinkW makes none.
# usage: links.sh make|remove FOLDER_NAME
set -u
action=${1:?} name=${2:?}
folder="${WINEPREFIX:?the Wine rig is not set up}/drive_c/$name"

case $action in
  make)
    rm -rf "$folder"
    mkdir -p "$folder"
    ln -s target.txt "$folder/dangling.txt"
    ;;
  remove)
    rm -rf "$folder"
    ;;
  *)
    echo "usage: links.sh make|remove FOLDER_NAME"
    exit 2
    ;;
esac
