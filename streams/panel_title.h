#pragma once

#include <QLabel>
#include <QString>

#include <functional>
#include <utility>

// A panel's title kept as what it says rather than as the text it once made: the maker writes the text
// in the window's language of the moment. A change of language then writes the title again whatever
// state wrote it last (a stream down, a fallback, a retry wait), without waiting for that state to
// change, which may take a minute or never happen.
class PanelTitle
{
public:
    // Writes the maker's text into `label` and keeps the maker.
    void show(QLabel *label, std::function<QString()> maker)
    {
        m_maker = std::move(maker);
        m_made = m_maker ? m_maker() : QString();
        if (label && m_maker)
            label->setText(m_made);
    }

    // Writes the kept title again in the language of now. A text put into the label past the maker is
    // no title this knows the words of, and stays as it is.
    void rewrite(QLabel *label)
    {
        if (label && m_maker && label->text() == m_made)
            show(label, m_maker);
    }

private:
    std::function<QString()> m_maker;
    QString m_made; // the text the maker made last
};
