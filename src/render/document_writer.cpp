// SPDX-License-Identifier: MIT
// One driver over the five writers for output written a block at a time.
#include "render/document_writer.h"

#include "render/xml.h"
#include "tree/iter.h"
#include "tree/node.h"

namespace orvel {

bool setup_document_writer(document_writer *writer, orvel_format format, orvel_node *document, int options,
                           int32_t width, int32_t reserve) {
  orvel_mem_allocator *allocator = node_allocator(document);
  writer->format = format;
  writer->options = options;
  writer->skip_blocks = false;
  writer->ended = false;
  writer->write = nullptr;
  writer->context = nullptr;
  writer->stop = 0;
  writer->hand_on_size = 0;
  writer->hook = nullptr;
  writer->width = width;
  writer->open_paragraph = nullptr;
  switch (format) {
    case ORVEL_FORMAT_HTML:
      setup_html_writer(&writer->html, allocator, document, options, reserve);
      writer->out = &writer->html.out;
      return true;
    case ORVEL_FORMAT_XML:
      setup_xml_writer(&writer->xml, allocator, options, reserve);
      writer->out = &writer->xml.out;
      return true;
    case ORVEL_FORMAT_COMMONMARK:
      setup_commonmark_stream(&writer->text, allocator, document, options, width);
      break;
    case ORVEL_FORMAT_MAN:
      setup_man_stream(&writer->text, allocator, document, options, width);
      break;
    case ORVEL_FORMAT_LATEX:
      setup_latex_stream(&writer->text, allocator, document, options, width);
      break;
    default:
      return false;
  }
  writer->out = &writer->text.output;
  return true;
}

void begin_document(document_writer *writer, orvel_node *document) {
  switch (writer->format) {
    case ORVEL_FORMAT_HTML:
      break;  // a document writes nothing of its own in HTML
    case ORVEL_FORMAT_XML:
      append_xml_prologue(&writer->xml.out);
      append_element_start(&writer->xml, document);
      break;
    default: {
      orvel_renderer *renderer = &writer->text.renderer;
      writer->skip_blocks = !renderer->render_node(renderer, document, ORVEL_ITER_ENTER, writer->options);
      break;
    }
  }
}

namespace {

void write_subtree(document_writer *writer, orvel_node *root) {
  if (writer->format == ORVEL_FORMAT_HTML) {
    write_html_subtree(&writer->html, root);
  } else {
    write_xml_subtree(&writer->xml, root);
  }
}

// A child of a top-level paragraph, followed by stop (NULL: the end).
void write_paragraph_child(document_writer *writer, orvel_node *child, orvel_node *stop) {
  if (writer->format == ORVEL_FORMAT_HTML) {
    write_html_subtree(&writer->html, child);
  } else {
    write_xml_paragraph_child(&writer->xml, child, stop);
  }
}

// Writes the start (enter) or the end of a paragraph without its children.
void write_paragraph_edge(document_writer *writer, orvel_node *paragraph, orvel_event_type event) {
  if (writer->format == ORVEL_FORMAT_HTML) {
    write_html_event(&writer->html, paragraph, event);
  } else if (event == ORVEL_ITER_ENTER) {
    append_element_start(&writer->xml, paragraph);
  } else {
    append_element_end(&writer->xml, paragraph);
  }
}

}  // namespace

void write_paragraph_children(document_writer *writer, orvel_node *paragraph, orvel_node *stop) {
  if (writer->open_paragraph != paragraph) {
    write_paragraph_edge(writer, paragraph, ORVEL_ITER_ENTER);
    writer->open_paragraph = paragraph;
  }
  orvel_node *first = paragraph->first_child;
  orvel_node *child = first;
  for (; child != stop && writer->stop == 0; child = child->next) write_paragraph_child(writer, child, stop);
  if (child != first) free_sibling_run(first, child->previous);
}

void write_top_level_block(document_writer *writer, orvel_node *block) {
  if (block == writer->open_paragraph) {
    // The children are kept: the XML end tag depends on there being any.
    for (orvel_node *child = block->first_child; child != nullptr; child = child->next) {
      write_paragraph_child(writer, child, nullptr);
    }
    write_paragraph_edge(writer, block, ORVEL_ITER_EXIT);
    writer->open_paragraph = nullptr;
    return;
  }
  if (writer->format == ORVEL_FORMAT_HTML || writer->format == ORVEL_FORMAT_XML) {
    write_subtree(writer, block);
  } else if (!writer->skip_blocks) {
    render_text_subtree(&writer->text.renderer, block);
  }
}

void end_document(document_writer *writer, orvel_node *document) {
  writer->ended = true;
  switch (writer->format) {
    case ORVEL_FORMAT_HTML:
      break;
    case ORVEL_FORMAT_XML:
      append_element_end(&writer->xml, document);
      break;
    default: {
      orvel_renderer *renderer = &writer->text.renderer;
      if (!writer->skip_blocks) renderer->render_node(renderer, document, ORVEL_ITER_EXIT, writer->options);
      end_text_output(renderer);
      break;
    }
  }
}

namespace {

// How many bytes at the start of the output are final. HTML looks back at
// its last byte. The text writers look back a few bytes to decide on line
// ends and escapes, and wrapping turns the space at a break point into a
// line end: they keep a margin and everything from the first break point.
int32_t settled_length(const document_writer *writer) {
  const orvel_strbuf *out = writer->out;
  if (writer->ended || writer->format == ORVEL_FORMAT_XML) return out->length;
  if (writer->format == ORVEL_FORMAT_HTML) return out->length > 0 ? out->length - 1 : 0;
  const int32_t margin = 64;
  int32_t length = out->length - margin;
  const orvel_renderer *renderer = &writer->text.renderer;
  if (renderer->break_point > 0 && renderer->break_point <= length) length = renderer->break_point - 1;
  if (renderer->break_candidate > 0 && renderer->break_candidate <= length) length = renderer->break_candidate - 1;
  return length > 0 ? length : 0;
}

// Removes the first length bytes of output; positions the text renderer
// keeps move with the bytes after them.
void drop_settled_output(document_writer *writer, int32_t length) {
  orvel_strbuf_drop_front(writer->out, length);
  if (writer->format == ORVEL_FORMAT_HTML || writer->format == ORVEL_FORMAT_XML) return;
  orvel_renderer *renderer = &writer->text.renderer;
  if (renderer->break_point > 0) renderer->break_point -= length;
  if (renderer->break_candidate > 0) renderer->break_candidate -= length;
}

}  // namespace

void hand_on_output(document_writer *writer) {
  if (writer->write == nullptr) return;
  int32_t length = settled_length(writer);
  if (length <= 0) return;
  if (writer->stop == 0) {
    writer->stop = writer->write(reinterpret_cast<const char *>(writer->out->bytes), static_cast<size_t>(length),
                                 writer->context);
  }
  drop_settled_output(writer, length);
  // The next call waits until as much again has been written, so that
  // output that cannot settle yet is not looked at after every node.
  writer->hook->at = writer->out->length + writer->hand_on_size;
}

static void hand_on_from_hook(void *owner) { hand_on_output(static_cast<document_writer *>(owner)); }

void hand_output_to(document_writer *writer, orvel_write_fn write, void *context, int32_t hand_on_size) {
  writer->write = write;
  writer->context = context;
  writer->hand_on_size = hand_on_size;
  switch (writer->format) {
    case ORVEL_FORMAT_HTML:
      writer->hook = &writer->html.full;
      break;
    case ORVEL_FORMAT_XML:
      writer->hook = &writer->xml.full;
      break;
    default:
      writer->hook = &writer->text.renderer.full;
      break;
  }
  *writer->hook = {hand_on_size, hand_on_from_hook, writer};
}

void write_whole_document(document_writer *writer, orvel_node *document) {
  char *text = nullptr;
  switch (writer->format) {
    case ORVEL_FORMAT_HTML:
      text = orvel_render_html(document, writer->options);
      break;
    case ORVEL_FORMAT_XML:
      text = orvel_render_xml(document, writer->options);
      break;
    case ORVEL_FORMAT_COMMONMARK:
      text = orvel_render_commonmark(document, writer->options, writer->width);
      break;
    case ORVEL_FORMAT_MAN:
      text = orvel_render_man(document, writer->options, writer->width);
      break;
    case ORVEL_FORMAT_LATEX:
      text = orvel_render_latex(document, writer->options, writer->width);
      break;
  }
  writer->ended = true;
  if (text == nullptr) return;
  orvel_strbuf_append_cstr(writer->out, text);
  node_allocator(document)->release(text);
}

void release_document_writer(document_writer *writer) {
  switch (writer->format) {
    case ORVEL_FORMAT_HTML:
      release_html_writer(&writer->html);
      break;
    case ORVEL_FORMAT_XML:
      release_xml_writer(&writer->xml);
      break;
    default:
      release_text_stream(&writer->text);
      break;
  }
}

}  // namespace orvel
