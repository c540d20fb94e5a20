#include "app/PluginManagerApp.h"

START_JUCE_APPLICATION (PluginManagerApp)
