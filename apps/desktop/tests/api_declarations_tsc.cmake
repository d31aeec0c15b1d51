# The API declaration text under the web package's TypeScript compiler in strict mode.
# cmake -DPROGRAM=<api_declarations_ts> -DNODE=<node> -DTSC=<tsc> -DOUT=<folder> -P <this file>
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${PROGRAM} ${OUT}/api.ts RESULT_VARIABLE written)
if(NOT written EQUAL 0)
    message(FATAL_ERROR "writing ${OUT}/api.ts failed (${written})")
endif()
execute_process(
    COMMAND ${NODE} ${TSC} --noEmit --strict --target ES2022 --module ESNext ${OUT}/api.ts
    WORKING_DIRECTORY ${OUT}
    RESULT_VARIABLE checked OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT checked EQUAL 0)
    message(FATAL_ERROR "tsc refused ${OUT}/api.ts:\n${said}")
endif()
