#pragma once

#include <QString>

// What renders OpenGL here. A window holding an OpenGL display is composed through OpenGL as a
// whole; a renderer in software (llvmpipe, softpipe, swrast) takes a third of a second for each
// repaint of a large window, so the display is only worth it on hardware.
namespace OpenGLRenderer {

// GL_RENDERER of a context made once, on the GUI thread; empty when none could be made.
QString name();
// Whether a renderer's name is that of one in software.
bool isSoftware(const QString &renderer);
// A context could be made and its renderer is not in software.
bool hardwareRendered();

} // namespace OpenGLRenderer
