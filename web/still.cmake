# The start card's still: a frame of the twin objects as the recorder writes it,
# a fixed number of refreshes into the scene, so that it follows the song.
#   cmake -DVORLA=path/to/vorla -DWORK=dir -DOUT=vorla-still.png -P still.cmake
set(scene 4)
set(into_scene 428)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${VORLA} --record ${WORK} --start ${scene} RESULT_VARIABLE status
  OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vorla --record ${WORK} --start ${scene} failed (${status})")
endif()
file(GLOB frames ${WORK}/*.png)
list(SORT frames)
list(LENGTH frames count)
if(count LESS_EQUAL into_scene)
  message(FATAL_ERROR "scene ${scene} recorded only ${count} frames")
endif()
list(GET frames ${into_scene} still)
file(COPY_FILE ${still} ${OUT})
file(REMOVE_RECURSE ${WORK})
