# Copies what the page carries into one folder: the source tree's assets (the text the game loads:
# scenes, prefabs, art SVG, animation data, stage texts), the assets the desktop build made from them (fish
# frames and sounds), and the fonts (Fonts/*.ttf). Files the game reads only at build time (fish species,
# sound recipes) stay out. The sounds are packed as Ogg Vorbis (a tenth of their WAV size) when oggenc is
# there; their WAV files go beside the page (-DWAVS=), fetched only by a browser that cannot decode Vorbis.
# Run with -DSOURCE= -DGENERATED= -DFONTS= -DSTAGE= -DWAVS= -DSTAMP= [-DOGGENC=].
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
file(COPY "${SOURCE}/" DESTINATION "${STAGE}" PATTERN "fish" EXCLUDE PATTERN "sounds" EXCLUDE)
if(NOT EXISTS "${GENERATED}/Resources")
  message(FATAL_ERROR "No generated assets in ${GENERATED}: build the desktop's art and sound first "
                      "(cmake --build --preset release --target finbite_art finbite_sounds)")
endif()
# The page keeps its art as SVG, rasterised in the page at the size it is drawn: the rasters the build
# prepares for the desktop (Prepared/, 31 MB at four levels, 7 MB at the declared size alone) would put the
# first screen far over what a phone should download, where the SVG art packs to under a megabyte.
file(COPY "${GENERATED}/" DESTINATION "${STAGE}" PATTERN "*.txt" EXCLUDE PATTERN "*.stamp" EXCLUDE
     PATTERN "Prepared" EXCLUDE)
file(REMOVE_RECURSE "${WAVS}")
file(MAKE_DIRECTORY "${WAVS}")
file(GLOB _wavs "${STAGE}/Resources/Audios/*.wav")
if(OGGENC)
  foreach(wav IN LISTS _wavs)
    get_filename_component(clip "${wav}" NAME_WE)
    execute_process(COMMAND "${OGGENC}" -Q -q 3 -o "${STAGE}/Resources/Audios/${clip}.ogg" "${wav}"
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "oggenc could not encode ${wav}")
    endif()
    file(COPY "${wav}" DESTINATION "${WAVS}")
    file(REMOVE "${wav}")
  endforeach()
else()
  message(STATUS "No oggenc (Debian's vorbis-tools): the page carries its sounds as WAV")
endif()
file(MAKE_DIRECTORY "${STAGE}/Fonts")
foreach(font NotoSans-Regular NotoSansThai-Regular)
  if(NOT EXISTS "${FONTS}/${font}.ttf")
    message(FATAL_ERROR "The page needs ${FONTS}/${font}.ttf (Debian's fonts-noto-core)")
  endif()
  file(COPY "${FONTS}/${font}.ttf" DESTINATION "${STAGE}/Fonts")
endforeach()
file(TOUCH "${STAMP}")
