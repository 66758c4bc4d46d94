# Copies the built layout into the program directory; databases only when missing.
file(MAKE_DIRECTORY ${BIN}/db ${BIN}/ini ${BIN}/backup)
foreach(name Account Blank Sample)
    if(NOT EXISTS ${BIN}/db/${name}.tqx)
        file(COPY ${LAYOUT}/db/${name}.tqx DESTINATION ${BIN}/db)
    endif()
endforeach()
# The user's own column choices are kept.
if(NOT EXISTS ${BIN}/ini/Customer.ini)
    file(COPY ${LAYOUT}/ini/Customer.ini DESTINATION ${BIN}/ini)
endif()
file(COPY ${LAYOUT}/Picvault.rcc DESTINATION ${BIN})
file(COPY ${LAYOUT}/rep ${LAYOUT}/help DESTINATION ${BIN})
