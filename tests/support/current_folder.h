#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

// An empty folder of the test's own, where the program looks for "tarv.mdb".
// Once entered it is the current folder until this object goes; the previous
// current folder comes back before the temporary one is removed.
class TemporaryCurrentFolder {
public:
    TemporaryCurrentFolder() = default;
    TemporaryCurrentFolder(const TemporaryCurrentFolder&) = delete;
    TemporaryCurrentFolder& operator=(const TemporaryCurrentFolder&) = delete;
    ~TemporaryCurrentFolder()
    {
        if (!previous_.isEmpty())
            QDir::setCurrent(previous_);
    }

    // False when the folder could not be made or made current.
    bool enter()
    {
        if (!folder_.isValid())
            return false;
        previous_ = QDir::currentPath();
        return QDir::setCurrent(folder_.path());
    }

    QString path() const { return folder_.path(); }
    QString filePath(const QString& name) const { return folder_.filePath(name); }

private:
    QTemporaryDir folder_;
    QString previous_;
};

}  // namespace testing_support
