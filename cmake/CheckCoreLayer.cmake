# Fails when a file under DIR includes a header of QtGui, QtWidgets or a class
# of theirs. Run with cmake -DDIR=<folder> -P CheckCoreLayer.cmake.
file(GLOB_RECURSE sources "${DIR}/*.h" "${DIR}/*.cpp")
set(forbidden "")
foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
        if(line MATCHES "[<\"/](QtGui|QtWidgets|QtSvg)[/>\"]"
           OR line MATCHES "[<\"](QApplication|QGuiApplication|QWidget|QDialog|QFont|QColor|QImage|QPixmap|QIcon|QPainter|QScreen|QTextDocument|QTextCursor|QAbstractItemView|QTableView|QLineEdit|QPlainTextEdit|QMessageBox|QFileDialog)[>\"]")
            string(APPEND forbidden "  ${source}: ${line}\n")
        endif()
    endforeach()
endforeach()
if(forbidden)
    message(FATAL_ERROR "core/ must use QtCore only; these includes belong in gui/:\n${forbidden}")
endif()
