#pragma once

#include <QPlainTextEdit>

// A wrapping text field as high as its lines, between a least and a most; it scrolls beyond.
class GrowingTextEdit final : public QPlainTextEdit {
    Q_OBJECT
public:
    GrowingTextEdit(int minimumLines, int maximumLines, QWidget *parent = nullptr);

    // The lines its text takes at the present width, wrapped lines counted.
    int shownLines() const;
    // The height for that many lines.
    int heightFor(int lines) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
    // Lays the text out again at the viewport's width when it was last laid out at another one.
    void rewrapIfResized();

    int m_minimumLines;
    int m_maximumLines;
    int m_wrapWidth = -1;   // the viewport's width the text was last laid out at
    bool m_rewrapping = false;
};
