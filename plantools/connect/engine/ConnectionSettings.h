// The settings snapshot every connection run takes before it draws its routes.
#pragma once

#include <string>

class TARVEXVARS;

struct ConnectionSettingsSnapshot {
    double nodeDiameter = 0.0;
    int directionMode = 0;
    int setNodes = 0;
    int jumpSymbol = 0;
    double tolerance = 0.0;
    // Only read in 3D drawings (drawing type 2); 0 in any other.
    int jump = 0;
    int back = 0;
    double drawingUnit = 1.0;
    double scale = 1.0;
    // FITSCALE as read, and times the drawing unit.
    double fitScaleRead = 0.0;
    double fitScale = 0.0;
    std::string jumpSymbolFile;
    // LEITUNGSSYMBOLGROESSE times the drawing unit.
    double lineSymbolSize = 0.0;
    double chamferFactor = 0.0;
};

// Takes the snapshot from the settings; the jump symbol file lies in the shipped data folder.
void readConnectionSettings(TARVEXVARS& settings, const std::string& dataFolder);
const ConnectionSettingsSnapshot& connectionSettings();
