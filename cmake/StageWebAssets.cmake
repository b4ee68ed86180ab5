# Copies what the page carries into one folder: the source tree's assets (the text the game loads:
# scenes, prefabs, art SVG, animation data, stage texts), the assets the desktop build made from them (fish
# frames and sounds), and the fonts (Fonts/*.ttf). Files the game reads only at build time (fish species,
# sound recipes) stay out. Run with -DSOURCE= -DGENERATED= -DFONTS= -DSTAGE= -DSTAMP=.
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
file(COPY "${SOURCE}/" DESTINATION "${STAGE}" PATTERN "fish" EXCLUDE PATTERN "sounds" EXCLUDE)
if(NOT EXISTS "${GENERATED}/Resources")
  message(FATAL_ERROR "No generated assets in ${GENERATED}: build the desktop's art and sound first "
                      "(cmake --build --preset release --target finbite_art finbite_sounds)")
endif()
file(COPY "${GENERATED}/" DESTINATION "${STAGE}" PATTERN "*.txt" EXCLUDE)
file(MAKE_DIRECTORY "${STAGE}/Fonts")
foreach(font NotoSans-Regular NotoSansThai-Regular)
  if(NOT EXISTS "${FONTS}/${font}.ttf")
    message(FATAL_ERROR "The page needs ${FONTS}/${font}.ttf (Debian's fonts-noto-core)")
  endif()
  file(COPY "${FONTS}/${font}.ttf" DESTINATION "${STAGE}/Fonts")
endforeach()
file(TOUCH "${STAMP}")
