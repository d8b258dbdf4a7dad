# QML modules.
#
# Every module "Motorina.<Name>" is a static library that is its own QML plugin: linking the
# library registers its C++ types and its pages with the engine (Qt's generated Q_IMPORT_PLUGIN
# object travels with it), so nothing has to be registered by hand.
#
# Where the files are:
#   - the module's resources: qrc:/<RESOURCE_PATH>/ (qmldir and pages, e.g. qrc:/qml/ui/reference/),
#     the addresses the tab list and the stack views load the pages from;
#   - a second copy of the qmldir under the engine's default import path,
#     qrc:/qt-project.org/imports/Motorina/<Name>/qmldir; its "prefer" line sends the engine to the
#     pages above, so "import Motorina.<Name>" works in any engine without extra import paths;
#   - for the tools (qmllint, qmlcachegen): ${MOTORINA_QML_IMPORT_DIR}/Motorina/<Name>/ with the
#     qmldir, the .qmltypes of the C++ types and copies of the pages.
# A module without pages (only C++ types) keeps Qt's own layout under qrc:/qt-project.org/imports.
set(MOTORINA_QML_IMPORT_DIR ${PROJECT_BINARY_DIR}/qml)
# Every page of every module, for the qmllint test.
set_property(GLOBAL PROPERTY MOTORINA_QML_FILES "")

# motorina_qml_module(TARGET URI <uri> [RESOURCE_PATH <path>] [SOURCES ...] [QML_FILES ...]
#                     [RESOURCES ...] [DEPS ...] [DEPENDENCIES <uri>...])
# Makes TARGET (created as a motorina_library when it does not exist yet) the backing library and
# plugin of the QML module URI, version 1.0. C++ types join it with QML_ELEMENT & co. in their
# headers (the headers must be among the target's sources). DEPENDENCIES names the QML modules
# whose types the C++ types use (QtQuick for QColor and the other value types of QtQuick), for the
# tools.
function(motorina_qml_module target)
  cmake_parse_arguments(ARG "" "URI;RESOURCE_PATH" "SOURCES;QML_FILES;RESOURCES;DEPS;DEPENDENCIES" ${ARGN})
  if(NOT ARG_URI)
    message(FATAL_ERROR "motorina_qml_module(${target}): URI missing")
  endif()
  if(NOT TARGET ${target})
    motorina_library(${target} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS})
  else()
    target_sources(${target} PRIVATE ${ARG_SOURCES})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
  target_link_libraries(${target} PUBLIC Qt6::Qml)

  string(REPLACE "." "/" uri_path "${ARG_URI}")
  set(output_dir ${MOTORINA_QML_IMPORT_DIR}/${uri_path})
  if(ARG_RESOURCE_PATH)
    string(REGEX REPLACE "^/+|/+$" "" resource_path "${ARG_RESOURCE_PATH}")
    set(placement TARGET_PATH ${resource_path} RESOURCE_PREFIX /)
  else()
    set(placement RESOURCE_PREFIX /qt-project.org/imports)
  endif()

  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    ${placement}
    PLUGIN_TARGET ${target}
    OUTPUT_DIRECTORY ${output_dir}
    # Linted as a whole by the ui_qmllint test.
    NO_LINT
    QML_FILES ${ARG_QML_FILES}
    RESOURCES ${ARG_RESOURCES}
    DEPENDENCIES ${ARG_DEPENDENCIES}
  )
  # The library is a static plugin: its plugin class exports the static-plugin entry point that
  # the generated Q_IMPORT_PLUGIN object calls.
  target_compile_definitions(${target} PRIVATE QT_STATICPLUGIN QT_PLUGIN)
  if(ARG_RESOURCE_PATH)
    # The qmldir under the import path: Qt's qmldir of the module (written at the end of the
    # directory's configuration, hence the deferred call) without the plugin lines. The plugin is
    # loaded through the qmldir beside the pages; a second "plugin" line would make the engine
    # load it twice and refuse the second registration of the module's types. The module's C++
    # types are registered when it is first imported either way.
    set(import_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_import)
    cmake_language(EVAL CODE
      "cmake_language(DEFER CALL _motorina_write_import_qmldir ${target} [[${import_dir}/qmldir]])")
    set_source_files_properties(${import_dir}/qmldir PROPERTIES GENERATED TRUE)
    qt_add_resources(${target} "${target}_import"
      PREFIX /qt-project.org/imports/${uri_path}
      BASE ${import_dir}
      FILES ${import_dir}/qmldir)
  endif()

  foreach(file IN LISTS ARG_QML_FILES)
    get_filename_component(file "${file}" ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY MOTORINA_QML_FILES "${file}")
  endforeach()
endfunction()

function(_motorina_write_import_qmldir target file)
  get_target_property(content ${target} _qt_internal_qmldir_content)
  string(REGEX REPLACE "(^|\n)(linktarget|optional plugin|plugin|classname) [^\n]*" "" content "${content}")
  file(CONFIGURE OUTPUT "${file}" CONTENT "${content}")
endfunction()
