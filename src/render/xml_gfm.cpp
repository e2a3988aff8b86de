// SPDX-License-Identifier: MIT
// Attributes of the extension nodes in the XML writer.
#include "core/strbuf.h"
#include "render/xml_escape.h"
#include "tree/node.h"

namespace orvel {

// Adds the attributes that append_attributes does not handle itself, called from its default case
// for any remaining node type. Values come from the public getters; an alignment without a name
// here yields NULL, and the cell then gets no align attribute.
static const char *alignment_name(orvel_table_align alignment) {
  switch (alignment) {
    case ORVEL_ALIGN_LEFT: return "left";
    case ORVEL_ALIGN_CENTER: return "center";
    case ORVEL_ALIGN_RIGHT: return "right";
    default: return nullptr;
  }
}

// Each attribute begins with its own space, because the start tag is still open and its closing
// bracket is written afterwards.
void append_extension_attributes(orvel_strbuf *buffer, const orvel_node *node) {
  orvel_node *mutable_node = const_cast<orvel_node *>(node);  // the getters only read
  switch (node->type) {
    case ORVEL_NODE_ITEM: {
      // An item in neither state gets no task attribute, which keeps ordinary list items plain.
      orvel_task_state task = orvel_node_get_task_state(mutable_node);
      if (task == ORVEL_TASK_CHECKED) orvel_strbuf_append_cstr(buffer, " task=\"checked\"");
      if (task == ORVEL_TASK_UNCHECKED) orvel_strbuf_append_cstr(buffer, " task=\"unchecked\"");
      break;
    }
    case ORVEL_NODE_TABLE_CELL: {
      const char *align = alignment_name(orvel_node_get_table_cell_alignment(mutable_node));
      if (align) {
        orvel_strbuf_append_cstr(buffer, " align=\"");
        orvel_strbuf_append_cstr(buffer, align);
        orvel_strbuf_append_byte(buffer, '"');
      }
      break;
    }
    case ORVEL_NODE_FOOTNOTE_DEFINITION:
    case ORVEL_NODE_FOOTNOTE_REFERENCE:
      // The label goes through the escaping append, unlike the fixed words above, since it can
      // hold quotes or ampersands.
      append_xml_attribute(buffer, "label",
                           reinterpret_cast<const unsigned char *>(orvel_node_get_footnote_label(mutable_node)));
      break;
    default:
      break;
  }
}

}  // namespace orvel
