// A check of a JSON document against the part of JSON Schema (draft 2020-12) that
// docs/tvk58-cli.schema.json uses: type (one or a list), enum, properties, required,
// additionalProperties (false or a schema), items, minimum and $ref to "#/$defs/...". Anything
// else in a schema is an error, so that the schema cannot say more than is checked.
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <cmath>

namespace tvk58::test {

// Holds one schema and walks it together with a value. The two public Check calls start the walk,
// and the private check calls itself for references, properties and items, adding its findings to
// one list. Call loaded() first: an empty schema asks for nothing, so checking a whole document
// against it finds no problem.
class JsonSchema {
  public:
    // A file that cannot be opened, text that is not JSON and a top level that is not an object
    // all leave m_root empty, which loaded() reports as false.
    explicit JsonSchema(const QString& path) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            m_root = QJsonDocument::fromJson(file.readAll()).object();
        }
    }
    bool loaded() const { return !m_root.isEmpty(); }

    // Every place where the value does not fit, one line each ("/fields/temperature/status: ...").
    QStringList Check(const QJsonValue& value) const {
        QStringList problems;
        check(m_root, value, "", problems);
        return problems;
    }
    // The same against one of the schema's $defs.
    QStringList Check(const QJsonValue& value, const QString& definition) const {
        QStringList problems;
        // The name is wrapped in a $ref so that an unknown definition is reported as a problem.
        // Looked up directly, it would give an empty object, which accepts everything.
        check(QJsonObject{{"$ref", "#/$defs/" + definition}}, value, "", problems);
        return problems;
    }

  private:
    static bool hasType(const QJsonValue& v, const QString& type) {
        if (type == "null")
            return v.isNull();
        if (type == "boolean")
            return v.isBool();
        if (type == "string")
            return v.isString();
        if (type == "number")
            return v.isDouble();
        // JSON has one number type, so an integer is told by its value: 3.0 passes, while 3.5
        // fails because its floor is 3.
        if (type == "integer")
            return v.isDouble() && std::floor(v.toDouble()) == v.toDouble();
        if (type == "object")
            return v.isObject();
        if (type == "array")
            return v.isArray();
        // A type name not listed above fits no value, so a misspelt one shows up as a type
        // problem.
        return false;
    }

    void check(const QJsonObject& schema, const QJsonValue& v, const QString& at,
               QStringList& problems) const {
        static const QSet<QString> known = {"$schema",
                                            "$id",
                                            "$defs",
                                            "$ref",
                                            "title",
                                            "description",
                                            "type",
                                            "enum",
                                            "properties",
                                            "required",
                                            "additionalProperties",
                                            "items",
                                            "minimum"};
        // An unknown keyword is reported, and the keywords that are known are still applied to the
        // value.
        for (const QString& key : schema.keys()) {
            if (!known.contains(key)) {
                problems << at + ": the schema uses " + key + ", which this check does not know";
            }
        }
        if (schema.contains("$ref")) {
            const QString ref = schema["$ref"].toString();
            // mid(8) cuts off "#/$defs/", which is eight characters long, and leaves the bare
            // name. References resolve only to direct members of the root's $defs.
            if (!ref.startsWith("#/$defs/") || !m_root["$defs"].toObject().contains(ref.mid(8))) {
                problems << at + ": unknown $ref " + ref;
                return;
            }
            // There is no return after this call: keywords beside a $ref apply as well as those of
            // its target.
            check(m_root["$defs"].toObject()[ref.mid(8)].toObject(), v, at, problems);
        }
        if (schema.contains("type")) {
            const QJsonValue type = schema["type"];
            const QJsonArray types = type.isArray() ? type.toArray() : QJsonArray{type};
            bool fits = false;
            for (const auto& t : types) {
                fits = fits || hasType(v, t.toString());
            }
            if (!fits) {
                // QJsonDocument holds only an array or an object, so the value is wrapped in an
                // array to be printed; 5 appears as [5].
                problems << at + ": " +
                                QString::fromUtf8(
                                    QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)) +
                                " is not of type " +
                                QString::fromUtf8(
                                    QJsonDocument(types).toJson(QJsonDocument::Compact));
                // With the wrong type, the checks below would only add problems that follow from
                // this one.
                return;
            }
        }
        if (schema.contains("enum") && !schema["enum"].toArray().contains(v)) {
            problems << at + ": " +
                            QString::fromUtf8(
                                QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)) +
                            " is none of the values allowed";
        }
        // The minimum itself is allowed, and values that are not numbers are left to the type
        // check.
        if (schema.contains("minimum") && v.isDouble() &&
            v.toDouble() < schema["minimum"].toDouble()) {
            problems << at + ": below the minimum";
        }
        if (v.isObject()) {
            const QJsonObject object = v.toObject();
            const QJsonObject properties = schema["properties"].toObject();
            // Only the presence of the name counts here; a member that is null is not missing.
            for (const auto& name : schema["required"].toArray()) {
                if (!object.contains(name.toString())) {
                    problems << at + ": " + name.toString() + " is missing";
                }
            }
            for (auto it = object.begin(); it != object.end(); ++it) {
                const QString here = at + "/" + it.key();
                // A listed property is checked by its own schema, and another by
                // additionalProperties if that is a schema. Only the names in this same object
                // count as listed, not those of a $ref beside it.
                if (properties.contains(it.key())) {
                    check(properties[it.key()].toObject(), it.value(), here, problems);
                } else if (schema["additionalProperties"].isObject()) {
                    check(schema["additionalProperties"].toObject(), it.value(), here, problems);
                } else if (schema["additionalProperties"] == QJsonValue(false)) {
                    // An absent additionalProperties reads as undefined, which is not equal to
                    // false, so unlisted members are then allowed.
                    problems << here + ": not in the schema";
                }
            }
        }
        if (v.isArray() && schema["items"].isObject()) {
            const QJsonArray items = v.toArray();
            for (qsizetype i = 0; i < items.size(); ++i) {
                // The index becomes part of the path, so the second entry of "/fields" is reported
                // as "/fields/1".
                check(schema["items"].toObject(), items[i], at + "/" + QString::number(i),
                      problems);
            }
        }
    }

    // The whole schema is kept, since a $ref at whatever depth is looked up from its root.
    QJsonObject m_root;
};

} // namespace tvk58::test
