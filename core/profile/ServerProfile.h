#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The families of game servers that load our shop files, each by the rules
// its loader has: which files it takes, how it reads numbers and names, what
// makes it refuse a file or stop loading every shop. `enchant` is the format
// this program writes, and the default.
namespace profile {

enum class Server { Enchant, Numbered, Long, Schema, Decode, Exact };

inline constexpr std::array<Server, 6> kAll{Server::Enchant, Server::Numbered, Server::Long,
                                            Server::Schema,  Server::Decode,   Server::Exact};

// The name the user types and sees: "enchant", "numbered", "long", "schema",
// "decode", "exact".
inline QString name(Server server)
{
    switch (server) {
    case Server::Enchant:
        return QStringLiteral("enchant");
    case Server::Numbered:
        return QStringLiteral("numbered");
    case Server::Long:
        return QStringLiteral("long");
    case Server::Schema:
        return QStringLiteral("schema");
    case Server::Decode:
        return QStringLiteral("decode");
    case Server::Exact:
        return QStringLiteral("exact");
    }
    return QString();
}

// The profile of a name, exactly as name() gives it; nothing for any other.
inline std::optional<Server> fromName(const QString &text)
{
    for (const Server server : kAll) {
        if (name(server) == text)
            return server;
    }
    return std::nullopt;
}

inline QStringList names()
{
    QStringList out;
    for (const Server server : kAll)
        out << name(server);
    return out;
}

} // namespace profile
