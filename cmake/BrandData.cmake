# The fonts come from the npm registry (package.json, installed with npm ci);
# the wordmark is the one brand asset kept in the repository. They are copied
# under the names the code uses and compiled into the application.
set(QUENLOR_FONT_PACKAGES "${CMAKE_SOURCE_DIR}/node_modules/@expo-google-fonts")
set(QUENLOR_BRAND_STAGING "${CMAKE_BINARY_DIR}/brand")

set(quenlor_brand_copies
    "michroma/400Regular/Michroma_400Regular.ttf|MichromaRegular.ttf"
    "inter/400Regular/Inter_400Regular.ttf|InterRegular.ttf"
    "inter/500Medium/Inter_500Medium.ttf|InterMedium.ttf"
    "inter/600SemiBold/Inter_600SemiBold.ttf|InterSemiBold.ttf")

set(quenlor_brand_files)
foreach(copy IN LISTS quenlor_brand_copies)
    string(REPLACE "|" ";" parts "${copy}")
    list(GET parts 0 source)
    list(GET parts 1 name)
    if(NOT EXISTS "${QUENLOR_FONT_PACKAGES}/${source}")
        message(FATAL_ERROR "Missing font ${source}: run 'npm ci' in ${CMAKE_SOURCE_DIR} first.")
    endif()
    configure_file("${QUENLOR_FONT_PACKAGES}/${source}" "${QUENLOR_BRAND_STAGING}/${name}" COPYONLY)
    list(APPEND quenlor_brand_files "${QUENLOR_BRAND_STAGING}/${name}")
endforeach()

list(APPEND quenlor_brand_files "${CMAKE_SOURCE_DIR}/look/assets/quenlor-wordmark-white.svg")

juce_add_binary_data(QuenlorBrandData
    NAMESPACE QuenlorBrandData
    HEADER_NAME QuenlorBrandData.h
    SOURCES ${quenlor_brand_files})
set_target_properties(QuenlorBrandData PROPERTIES POSITION_INDEPENDENT_CODE ON)

# JUCE 7 regenerates the data only when the list of files changes; make it
# follow the files' contents too, so that an edited asset is not left stale.
add_custom_command(
    OUTPUT "${CMAKE_BINARY_DIR}/juce_binarydata_QuenlorBrandData/JuceLibraryCode/BinaryData1.cpp"
    APPEND DEPENDS ${quenlor_brand_files})
