// The framework's proxy-free export of the active drawing: its 3D objects become the plain
// entities they are drawn with, so that programs without the framework see them.
#pragma once

// Replaces every framework 3D object of the working drawing's model space by its exploded
// entities (layer and colour kept); an object that cannot be exploded stays and is reported on
// the command line. The number of objects replaced.
int convObjToPureAutoCADActiveDrawing();
