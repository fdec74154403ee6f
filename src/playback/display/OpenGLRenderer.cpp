/*
 * Finds out once which renderer OpenGL uses, by making a short-lived offscreen context, and judges
 * from its name whether it runs in software.
 */
#include "playback/display/OpenGLRenderer.h"
#include "LibraryLogging.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace OpenGLRenderer {

QString name()
{
    // The lambda runs on the first call only; an empty result is kept too, so a failure isn't
    // tried again.
    static const QString renderer = [] {
        QOpenGLContext context;
        QOffscreenSurface surface;
        surface.setFormat(context.format());
        surface.create();
        if (!context.create() || !surface.isValid() || !context.makeCurrent(&surface))
            return QString();
        const auto *text = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
        const QString found = text ? QString::fromLatin1(text) : QString();
        context.doneCurrent();
        qCInfo(lcLibrary).noquote() << "OpenGL renderer:" << (found.isEmpty() ? QStringLiteral("unknown") : found);
        return found;
    }();
    return renderer;
}

bool isSoftware(const QString &renderer)
{
    const QString lower = renderer.toLower();
    // Matched anywhere in the lower-cased name, so these entries must be lower case.
    for (const char *software : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"}) {
        if (lower.contains(QLatin1String(software)))
            return true;
    }
    return false;
}

bool hardwareRendered()
{
    const QString renderer = name();
    // isSoftware() is false for an empty name, so that case is ruled out here.
    return !renderer.isEmpty() && !isSoftware(renderer);
}

} // namespace OpenGLRenderer
